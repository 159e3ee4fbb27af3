#pragma once
#include "objects/generators/static_generators.h"

// One textured rectangle, typically a plant, swayed entirely by its effect: every frame the
// effect's "Main" gets the local time and the wave settings. The generator's own speed and
// clock time the sway.
class DS_Plant : public DS_SingleRectGN {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  // The speed (into the generator's speed), the three wave settings, then the rectangle.
  void Load(DS_IOF_Archive& archive, int version);
  // Only the clock moves.
  void Advance(float time, DS_ParticlesObj& object) override;
  // Nothing without an effect.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_Plant(*this); }

  UINTSclaleTo<float> frequency{0.1f, 0.0f, 0};
  UINTSclaleTo<float> waveMagnitude{0.002f, 0.0f, 0};
  UINTSclaleTo<float> bendMagnitude{0.002f, 0.0f, 0};
};
