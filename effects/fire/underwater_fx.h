#pragma once
#include "effects/base/fx_constructor.h"

// Ripples the picture behind it with a travelling sine displacement, drawn over the whole
// target. Read only inside the fake underwater light, which owns one.
class DS_UnderwaterFX : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_UnderwaterFX();
  DS_UnderwaterFX(const DS_UnderwaterFX&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // "frequency", "amplitude" and "time" (0.08 per second of the clock), then the
  // full-target pass.
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_UnderwaterFX(*this); }

  UINTSclaleTo<float> amplitude{0.000125f, 0.0f, 50};
  UINTSclaleTo<float> wavelength{0.002f, 0.001f, 50};
};
