/*
 * Moves fish, bird and ghost sprites around the view. A fish starts at a random point with random
 * speeds within its limits and turns back at the view's sides and at the top and bottom. Once per
 * elapsed second it may pick new speeds. The sign of halfWidth follows the sign of vx. Birds build
 * on the fish update with minimum speeds. Ghosts drive their pulse from the timing timeline and
 * restart a sprite when that timeline turns back on. particleEventFlag is set on every change of
 * course.
 */
#include "objects/sprite_family/fish.h"

#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "core/timing/timelines.h"
#include "objects/sprites/sprite_particle.h"

// ---- DS_FishConstructor ------------------------------------------------------------------

bool DS_FishConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FishConstructor", kVersion);
  // The two speed limits come before the parent block, which is the same order Load reads them in.
  archive->WriteFloat(maxSpeedX);
  archive->WriteFloat(maxSpeedY);
  return DS_BaseSpriteProp::Save(archive);
}

void DS_FishConstructor::Load(DS_IOF_Archive& archive, int) {
  archive->ReadFloat(maxSpeedX);
  archive->ReadFloat(maxSpeedY);
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

void DS_FishConstructor::InitParticle(SpriteParticle& sprite) {
  // Each axis gets a speed between minus and plus its limit.
  sprite.vx = RandomInRange(-maxSpeedX, maxSpeedX);
  sprite.vy = RandomInRange(-maxSpeedY, maxSpeedY);
  sprite.drift0 = sprite.drift1 = 0;
  sprite.lateral = 0;
  sprite.position = RandomPointInView();
  sprite.Resize(*this);
  sprite.Recolour(*this);
  // halfWidth turns negative for a sprite that starts moving left, matching the sign of vx.
  if (sprite.vx < 0) sprite.halfWidth = -sprite.halfWidth;
}

void DS_FishConstructor::UpdateParticle(SpriteParticle& sprite) {
  sprite.Move(sprite.vx, sprite.vy, frameStep);
  // The sides turn the sprite only once it is wholly outside; the top and bottom turn it as soon
  // as it crosses them.
  if (sprite.IsLeftOfView(*this)) {
    sprite.vx = std::fabs(sprite.vx);
    sprite.halfWidth = std::fabs(sprite.halfWidth);
    particleEventFlag = 1;
  } else if (sprite.IsRightOfView(*this)) {
    sprite.vx = -std::fabs(sprite.vx);
    sprite.halfWidth = -std::fabs(sprite.halfWidth);
    particleEventFlag = 1;
  }
  if (sprite.CrossesTop(*this)) {
    sprite.vy = std::fabs(sprite.vy);
    particleEventFlag = 1;
  } else if (sprite.CrossesBottom(*this)) {
    sprite.vy = -std::fabs(sprite.vy);
    particleEventFlag = 1;
  }
  // More than 1.0 since the sprite's timer restarts that timer. A coin flip then decides whether
  // to pick new speeds.
  if (lastFrameInput - sprite.timer > 1.0f) {
    sprite.timer = lastFrameInput;
    if (std::rand() % 2) {
      // copysign keeps the horizontal direction, so the sign of halfWidth still matches vx.
      sprite.vx = std::copysign(RandomInRange(-maxSpeedX, maxSpeedX), sprite.vx);
      sprite.vy = RandomInRange(-maxSpeedY, maxSpeedY);
      sprite.lateral = 0;
      particleEventFlag = 1;
    }
  }
}

// ---- DS_BirdConstructor ------------------------------------------------------------------

bool DS_BirdConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BirdConstructor", kVersion);
  return DS_FishConstructor::Save(archive);
}

void DS_BirdConstructor::Load(DS_IOF_Archive& archive, int) {
  DS_FishConstructor::Load(archive, archive.ReadParentVersion());
}

void DS_BirdConstructor::UpdateParticle(SpriteParticle& sprite) {
  DS_FishConstructor::UpdateParticle(sprite);
  // Slow vertical speeds are lifted to a positive value. With a maxSpeedY of 100, a vy of 0
  // becomes 70 and -35 becomes 55, so the results lie between 40 and 100.
  if (std::fabs(sprite.vy) < 0.7f * maxSpeedY) sprite.vy = sprite.vy * 0.3f / 0.7f + 0.7f * maxSpeedY;
  // Slow horizontal speeds get a new magnitude between 0.7 and 1 of the limit, keeping their
  // direction.
  if (std::fabs(sprite.vx) < 0.7f * maxSpeedX)
    sprite.vx = std::copysign(RandomInRange(0.7f * maxSpeedX, maxSpeedX), sprite.vx);
}

// ---- DS_GhostConstructor -----------------------------------------------------------------

DS_GhostConstructor::DS_GhostConstructor() {
  maxSpeedX = maxSpeedY = 50;
  pulseRate = 0.66f;
  transparency.Set(50);
  scaleMin = scaleMax = 1;
  timing.flags |= 1;
  timing.applyMode.Set(1);
  category = 2;
}

bool DS_GhostConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_GhostConstructor", kVersion);
  return DS_FishConstructor::Save(archive);
}

void DS_GhostConstructor::Load(DS_IOF_Archive& archive, int version) {
  DS_FishConstructor::Load(archive, archive.ReadParentVersion());
  // Blocks from version 2 on keep their loaded timing. Version 1 blocks get a random timeline with
  // fixed settings.
  if (version > 1) return;
  DS_SafePtr<QXI_Timing> timeline(QXI_Timing::CreateByName(L"QXI_RandomTimeLine").release());
  auto* random = dynamic_cast<QXI_RandomTimeLine*>(timeline.Get());
  // If the name creates some other timeline type, the loaded timing stays as it is.
  if (!random) return;
  DurationRanges& ranges = random->ranges;
  // Both ranges are zeroed, and fade-in and fade-out are set to 150 each.
  for (MediaParamT<unsigned int>* off :
       {&ranges.first.low, &ranges.first.high, &ranges.second.low, &ranges.second.high})
    off->Set(0);
  ranges.fadeIn.Set(150);
  ranges.fadeOut.Set(150);
  timing.Value() = kTimingRandom;
  timing.SetTimeline(timeline);
}

void DS_GhostConstructor::InitParticle(SpriteParticle& sprite) {
  DS_FishConstructor::InitParticle(sprite);
  sprite.pulse = RandomInRange(0, 1);
}

void DS_GhostConstructor::UpdateParticle(SpriteParticle& sprite) {
  DS_FishConstructor::UpdateParticle(sprite);
  const QXI_Timing* timeline = timing.Current();
  // ghostShown remembers that the timeline was off. On the first frame it is on again, the sprite
  // restarts at a new random place.
  if (timeline->GetState() == kTimelineOff) {
    ghostShown = true;
  } else if (ghostShown) {
    InitParticle(sprite);
    particleEventFlag = 1;
    ghostShown = false;
  }
  // The timeline's value replaces the random pulse that InitParticle set, and the colour is
  // recomputed from it.
  sprite.pulse = timeline->GetValue();
  sprite.Recolour(*this);
}
