#pragma once
#include "effects/shaders/target_fx.h"

// A blur whose radius waves with the clock: a vertical and a horizontal pass into a pair of
// targets of its own, then the result over the screen.
class DS_BlureFX : public DS_TargetFX {
 public:
  static constexpr int kVersion = 1;

  DS_BlureFX();
  DS_BlureFX(const DS_BlureFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Without targets it draws as an effect without its compiled effect does.
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_BlureFX(*this); }

  MediaParamT<unsigned int> radius{0};
  MediaParamT<int> waveMode{0};  // the wave of WaveValue, less 1

 private:
  // "WorldViewProj" of the renderer's full-target quad.
  void SetQuadTransform(DS_ABRender& renderer);
  // Clears the bound target and draws the full-target quad into it.
  void DrawPass(DS_ABRender& renderer);
};
