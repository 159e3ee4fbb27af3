#pragma once
#include <guiddef.h>

#include <array>

#include "core/params/scaled_param.h"
#include "core/text/qxi_string.h"
#include "player/render/com_ref.h"
#include "player/slides/light.h"

// A slide renderer that shows the slide's picture with a lake in its lower part: a water
// plane below a horizon mirrors the band of the picture just above it, displaced by a
// stored bump image turning through the bump stage, under two tints of the water colour
// (the lake, and a strip fading out above the horizon).
class FakeLake2D : public DS_2D_Light {
 public:
  static constexpr int kVersion = 2;

  // The stored bump image: its GUID in the document's GUID table, with its text and flag.
  struct BumpKey {
    GUID guid{};
    qxi_string name;
    bool flag = true;
  };

  FakeLake2D();
  ~FakeLake2D() override;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  void DrawObject(const SpriteArrayDrawable& object) override;
  void DrawMesh(PreparedMesh& mesh, int argument) override;
  void RestoreDeviceObjects() override;
  void SetRenderStates() override;
  void ClearAndDrawQuad() override;
  void Advance(float time) override;
  void RefreshImage() override;

  const float* BumpMatrix() const { return bumpMatrix_; }
  const ColourRect& Tint(int i) const { return tints_[i]; }
  IDirect3DTexture9* Reflection() const { return reflection_.TextureCopy(); }
  IDirect3DTexture9* BumpTexture() const { return bumpTexture_.Get(); }

  MediaSpeedParam waveSpeed;
  UINTSclaleTo<float> bumpTiling{0.01f, 0.0f, 100};
  UINTSclaleTo<float> horizon{-0.005f, 0.5f, 25};
  UINTSclaleTo<float> depth{0.01f, 0.0f, 100};
  UINTSclaleTo<float> tintAlpha{0.008f, 0.0f, 31};
  UINTSclaleTo<float> tintFade{0.01f, 0.0f, 58};
  MediaParamT<unsigned int> bumpAmplitude{25};
  MediaParamT<unsigned int> planeExtent{7};
  MediaParamT<int> copyDetail{1};
  MediaParamT<unsigned long> waterColor{0x00408000};
  BumpKey bumpKey;

 private:
  // The scaled parameters in their stored order.
  std::array<UINTSclaleTo<float>*, 6> ScaledParams() {
    return {&bumpTiling, &waveSpeed, &horizon, &depth, &tintAlpha, &tintFade};
  }
  // The region, the plane and the two tints from the picture's size and the parameters.
  void PlaceLake();
  void MakeReflection();
  void BindBumpStages() const;

  ScreenQuad reflection_;
  ColourRect tints_[2];  // the lake, the strip above the horizon
  ComRef<IDirect3DVertexBuffer9> plane_;
  bool lakeShown_ = false;
  float bumpMatrix_[4] = {0.04f, 0.0f, 0.0f, 0.04f};
  ComRef<IDirect3DTexture9> bumpTexture_;
};
