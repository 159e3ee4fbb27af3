#pragma once
#include "objects/sprites/particle_system_ctrl.h"

// Fog patches drift, bounce back once their centre leaves the view, pulse between the
// pulse limits and turn by a small random angle of their own every frame.
class DS_FogConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  DS_FogConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_FogConstructor(*this); }

  // Largest drift speeds, pixels per second of the frame clock.
  float maxDriftX = 40;
  float maxDriftY = 40;
};
