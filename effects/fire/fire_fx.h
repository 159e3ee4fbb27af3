#pragma once
#include "core/links/image_file_link.h"
#include "core/params/colour_params.h"
#include "effects/base/fx_constructor.h"

class VertexMesh;

// Moving flames on the effect's own 8 x 8 grid over its quad: a pattern and a noise texture
// scrolled by the clock, coloured from colour2 (the base) towards colour1 (full heat). The
// flame light draws one onto its own quad through DrawAsEffect.
class DS_FireFX : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 3;

  DS_FireFX();
  DS_FireFX(const DS_FireFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 keeps every own default; version 2 also holds the quad and the reserved
  // value of the base block.
  void Load(DS_IOF_Archive& archive, int version);

  // The base's, then the pattern and noise textures, the grid and its coordinates.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  // The grid over the quad, u running from 0 to 1 / tiling across it, v from 0 to 1.
  void UpdateQuadCoords() override;
  // Colours, brightness and density by the timeline value, then the grid with "Main".
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_FireFX(*this); }

  // The flames on `mesh`, a position-texture quad of the caller's, with "AsEffect".
  void DrawAsEffect(DS_ABRender& renderer, const VertexMesh& mesh);

  SmartCOLORREF colour1;  // full heat
  SmartCOLORREF colour2;  // the base
  MediaParamT<int> reserved{0};
  DS_ImageFileLink patternLink{93, L"assetpak.dll"};
  DS_ImageFileLink noiseLink{8, L"assetpak.dll"};
  UINTSclaleTo<float> density{0.01f, -1.0f, 100};
  UINTSclaleTo<float> brightness{0.02f, 0.0f, 15};
  UINTSclaleTo<float> tiling{0.01f, 0.0f, 100};
  ComRef<IDirect3DTexture9> patternTexture;
  ComRef<IDirect3DTexture9> noiseTexture;

 private:
  // The matrices, both textures and the three noise scroll offsets for `mesh`.
  void SetFireTransforms(const DS_Frame& mesh);
};
