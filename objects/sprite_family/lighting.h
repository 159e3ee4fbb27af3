#pragma once
#include "core/params/random_hundredths.h"
#include "objects/sprites/particle_system_ctrl.h"

// Lightning flashes: each sprite is one flash that waits a random pause in the dark, lights
// up at a new place with a small tilt (mirrored at random), fades at 6 per second of the
// frame clock and may flicker back every 0.15 s. The timeline never dims a flash.
class DS_LightingConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 2;

  DS_LightingConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  // The pauses from version 2 on; after the parent block the timing becomes random and its
  // flag bit 0 is cleared.
  void Load(DS_IOF_Archive& archive, int version);
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  D3DCOLOR ScaleAlpha(D3DCOLOR argb) const override { return argb; }
  DS_BaseSpriteProp* Clone() const override { return new DS_LightingConstructor(*this); }

  // The shortest and the longest pause, hundredths of a second.
  RandomHundredths pauses{100, 500};
};
