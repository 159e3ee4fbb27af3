#pragma once
#include "objects/sprites/particle_system_ctrl.h"

// Fish swim at a random speed up to the largest ones, face the way they swim, turn back
// only once wholly outside the view to the side, bounce off its top and bottom, and may
// change speed every second. Their pulse and colour never change after birth. The event
// flag is raised whenever a fish turns or changes speed.
class DS_FishConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  bool TestValue(const int*) const override { return particleEventFlag != 0; }
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_FishConstructor(*this); }

  // Pixels per second of the frame clock.
  float maxSpeedX = 80;
  float maxSpeedY = 50;
};

// Birds fly like fish but never slowly: a vertical speed below 0.7 of the largest is lifted
// towards it, a horizontal one drawn anew between 0.7 of the largest and the largest.
class DS_BirdConstructor : public DS_FishConstructor {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_BirdConstructor(*this); }
};

// Ghosts swim like fish and show as much as the object's timeline: while the timeline is
// off they are hidden, and the first ghost updated after it comes back appears elsewhere.
class DS_GhostConstructor : public DS_FishConstructor {
 public:
  static constexpr int kVersion = 2;

  DS_GhostConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  // Versions 0 and 1 knew only one timing: a random timeline of half-second halves.
  void Load(DS_IOF_Archive& archive, int version);
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_GhostConstructor(*this); }

  // Set while the timeline is off; shared by every ghost of the object, never stored.
  bool ghostShown = false;
};
