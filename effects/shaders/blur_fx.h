#pragma once
#include "effects/base/fx_constructor.h"
#include "player/textures/ping_pong_target.h"

// A blur whose radius waves with the clock: a vertical and a horizontal pass into a pair of
// targets of its own, then the result over the screen.
class DS_BlureFX : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_BlureFX();
  DS_BlureFX(const DS_BlureFX& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  void RestoreDeviceObjects() override;
  void ReleaseDeviceObjects() override;
  // The base's, then the targets.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  // Without targets it draws as an effect without its compiled effect does.
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_BlureFX(*this); }

  const PingPongTarget& Target() const { return target; }

  MediaParamT<unsigned int> radius{0};
  MediaParamT<int> waveMode{0};  // the wave of WaveValue, less 1

 private:
  // "WorldViewProj" of the renderer's full-target quad.
  void SetQuadTransform(DS_ABRender& renderer);
  // Clears the bound target and draws the full-target quad into it.
  void DrawPass(DS_ABRender& renderer);

  PingPongTarget target;
};
