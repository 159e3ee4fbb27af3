#pragma once
#include "objects/sprites/particle_system_ctrl.h"

// Twinkling points that drift: each pulses between the pulse limits, is placed anew
// whenever its pulse falls below the lower one, and grows with its pulse.
class DS_SparkleConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  DS_SparkleConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_SparkleConstructor(*this); }
};
