#pragma once
#include "objects/sprites/particle_system_ctrl.h"

// Slanted shafts of light across the scene's height that sway sideways: each leans by the
// ray angle (90 upright), drifts at a speed it may change every quarter second of the frame
// clock, and pulses, placed anew whenever its pulse falls below the lower limit.
class DS_GodRayConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_GodRayConstructor(*this); }

  // Degrees.
  MediaParamT<unsigned int> rayAngle{80};
};
