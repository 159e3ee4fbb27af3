#pragma once
#include "objects/sprites/particle_system_ctrl.h"

// Blades of grass standing along the bottom of the view rectangle, swaying about their foot
// in a wave that travels across the scene on the frame clock.
class DS_GrassConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  DS_GrassConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  D3DCOLOR ScaleAlpha(D3DCOLOR argb) const override { return WeighAlphaInOpacityMode(argb); }
  DS_BaseSpriteProp* Clone() const override { return new DS_GrassConstructor(*this); }

  // Degrees.
  float swayAmplitude = 3.0f;
};
