#pragma once
#include "core/params/colour_params.h"
#include "core/params/smart_point.h"
#include "effects/base/fx_constructor.h"

// Brightens or darkens the picture by a factor that flickers: smoothly, on and off, or by
// noise.
class DS_LightFX : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_LightFX();
  DS_LightFX(const DS_LightFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_LightFX(*this); }

  UINTSclaleTo<float> intensity{0.01f, 0.0f, 40};
  MediaParamT<int> flicker{0};  // 0 smooth, 1 on/off, 2 and up noise
};

// A coloured light blended over the picture by one of several blend techniques, its
// strength waving with the clock. Its mask choice replaces the base's mask modes: it always
// takes a capture pass.
class DS_LightFX_II : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 3;

  DS_LightFX_II();
  DS_LightFX_II(const DS_LightFX_II&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 used the shared blend effect, whose blend 3 is this one's 4.
  void Load(DS_IOF_Archive& archive, int version);
  // The base's, then a 2 x 2 grid over the quad.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  bool HasMaskMode() const override { return true; }
  bool IsMaskModeOne() const override { return maskSelect.Value() == 0; }
  bool IsMaskModeTwo() const override { return maskSelect.Value() == 1; }
  bool SkipsBackgroundCopy() const override { return false; }
  DS_FX_Constructor* Clone() const override { return new DS_LightFX_II(*this); }

  UINTSclaleTo<float> opacity{0.01f, 0.0f, 0};
  MediaParamT<int> waveMode{0};   // 0 steady, 1 smooth, 2 on/off, 3 noise
  MediaParamT<int> blendMode{0};  // 4 and unknown values keep the effect's technique
  SmartCOLORREF colour;
  MediaParamT<int> maskSelect{0};

 protected:
  // "BlendColor" from the colour and `alpha`, "Mask", "Background", then the full-target
  // quad.
  void DrawBlend(DS_ABRender& renderer, float alpha);
};

// The blend light as a band travelling from start to end, by the clock or the timeline.
class DS_LightWaveFX : public DS_LightFX_II {
 public:
  static constexpr int kVersion = 1;

  DS_LightWaveFX();
  DS_LightWaveFX(const DS_LightWaveFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The base's clock, then the band's place and direction.
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_LightWaveFX(*this); }

  DX_SmartPnt start{D3DXVECTOR3(0, 0, 0)};
  DX_SmartPnt end{D3DXVECTOR3(0, 0, 0)};
  MediaParamTB<unsigned int> waveLength{0};  // pixels
  D3DXVECTOR3 wavePos{0, 0, 0};
  D3DXVECTOR3 waveDir{0, 0, 0};
};
