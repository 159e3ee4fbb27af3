#pragma once
#include "core/links/image_file_link.h"
#include "core/params/angle_params.h"
#include "core/params/colour_params.h"
#include "effects/base/fx_constructor.h"
#include "player/textures/texture_set.h"

// Turns day into night by the timeline: a tint, a soft glow and less colour.
class DS_DayToNight : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_DayToNight() = default;
  DS_DayToNight(const DS_DayToNight&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The base's, then a 2 x 2 grid over the quad.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_DayToNight(*this); }

  SmartCOLORREF tint;
  SmartColorHSB glow;
  UINTSclaleTo<float> desaturation{0.01f, 0.0f, 0};
};

// Air shimmering over heat: a bump image rising by a clock of its own.
class DS_HeatDistortion : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_HeatDistortion();
  DS_HeatDistortion(const DS_HeatDistortion&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The base's, a 2 x 2 grid over the quad, then the module's heat bump image.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  // The base's clock, then the rise clock by the rise speed.
  void AdvanceTime(float time) override;
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_HeatDistortion(*this); }

  // The rise speed and the clock it drives.
  MediaSpeedParam riseSpeed;
  UINTSclaleTo<float> strength{0.002f, 0.0f, 0};
  UINTSclaleTo<float> bumpScale{-0.009f, 1.0f, 0};
  ComRef<IDirect3DTexture9> bumpTexture;
};

// A bump image lit from a direction, its depth or light animated by the timeline.
class DS_BumpFX : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_BumpFX();
  DS_BumpFX(const DS_BumpFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The base's, the grid, the bump image's frames and texel size, and the quad's place on
  // the scene.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  // The animation clock, then the base's.
  void AdvanceTime(float time) override;
  // Draws by itself: no "Mask" and no "Scale".
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_BumpFX(*this); }

  MediaParamT<int> animKind{1};
  MediaParamT<int> waveMode{1};
  UINTSclaleTo<float> depth{0.1f, 0.0f, 100};
  DS_ImageFileLink bumpImage;
  QXI_SmartAngle elevation{45};
  QXI_SmartAngle azimuth{0};
  // The animation speed and the clock it drives.
  MediaSpeedParam animSpeed;
  TextureSet bumps;
  float texScale[4] = {0, 0, 0, 0};
};
