#pragma once
#include <memory>
#include <vector>

#include "core/params/scaled_param.h"
#include "effects/lights/matrix_rain.h"
#include "player/render/meshes.h"
#include "player/slides/light.h"

// A slide renderer that covers the slide with columns of falling glyphs, under or over the
// slide's objects. The glyphs are cells of a strip image stacked vertically; in
// picture-brightness mode the picture is not shown and its brightness scales the glyphs.
//
// The rain is rebuilt (all cells empty) whenever the light is restored, activated or its
// picture refreshed. Each frame feeds, reseeds and walks the grid, then rewrites the glyph
// batches in place: steady-state frames allocate nothing.
class DS_MatrixCodeLight : public DS_2D_Light {
 public:
  static constexpr int kVersion = 3;
  static constexpr UINT kQuadsPerBatch = 16383;

  DS_MatrixCodeLight() = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  void RestoreDeviceObjects() override;
  void SetRenderStates() override;
  void Render() override;
  void ClearAndDrawQuad() override;
  // Only stores the time; the frame advances the clock when it draws.
  void Advance(float time) override { lastTime_ = time; }
  void Activate(int viewMode) override;
  void DrawOverlay(const ScreenQuad& quad) override;
  void RefreshImage() override;

  // The rain as it stands (null before the first build).
  const MatrixRain* Rain() const { return rain_.get(); }
  MatrixRain* Rain() { return rain_.get(); }
  size_t BatchCount() const { return batches_.size(); }
  // The quads the batches hold together.
  UINT BatchCapacity() const;
  const std::vector<GlyphQuad>& Quads() const { return quads_; }

  MediaParamT<unsigned int> cellSize{16};
  MediaParamT<unsigned int> density{20};
  MediaParamT<unsigned int> changingCells{50};
  MediaParamT<int> randomGlow{0};
  MediaParamT<int> pictureBrightness{0};
  MediaParamT<int> columnMode{2};
  MediaParamT<int> drawOver{0};
  MediaParamT<unsigned long> normalColour{0};
  MediaParamT<unsigned long> highlightColour{0};
  UINTSclaleTo<float> opacity{-0.01f, 1.0f, 0};
  DS_ImageFileLink glyphImage{40, L"assetpak.dll"};
  MatrixSettings settings;

 private:
  void RebuildState();
  // cells / kQuadsPerBatch + 1 batches of kQuadsPerBatch quads each; capacity kept, never
  // shrunk.
  void ResizeBatches(int64_t cells);
  void RebuildLuminance();
  void WriteBatches();
  void DrawGlyphs();

  std::unique_ptr<MatrixRain> rain_;
  std::vector<DS_IndexedMesh<DX_V::PCT>> batches_;
  std::vector<UINT> batchQuads_;  // the quads each batch holds
  ComRef<IDirect3DTexture9> glyphTexture_;
  std::vector<GlyphQuad> quads_;
  std::vector<float> luminance_;  // 256 x 256, empty outside picture-brightness mode
  float lastTime_ = 0.0f;
  bool full_ = false;
};
