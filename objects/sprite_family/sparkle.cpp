/*
 * Sparkles start at a random point with a random drift of up to 25 each way and a random pulse.
 * Each update moves them, steps the pulse, recolours them and sizes them from that pulse.
 */
#include "objects/sprite_family/sparkle.h"

#include "core/math/scalar.h"
#include "objects/sprites/sprite_particle.h"

DS_SparkleConstructor::DS_SparkleConstructor() {
  viewFlag = true;
  timing.flags |= 1;
  category = 1;
}

bool DS_SparkleConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_SparkleConstructor", kVersion);
  return DS_BaseSpriteProp::Save(archive);
}

void DS_SparkleConstructor::Load(DS_IOF_Archive& archive, int) {
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

void DS_SparkleConstructor::InitParticle(SpriteParticle& sprite) {
  sprite.vx = RandomInRange(-25, 25);
  sprite.vy = RandomInRange(-25, 25);
  sprite.position = RandomPointInView();
  sprite.drift0 = sprite.drift1 = 0;
  sprite.lateral = 0;
  sprite.pulse = RandomInRange(0, 1);
}

void DS_SparkleConstructor::UpdateParticle(SpriteParticle& sprite) {
  sprite.Move(sprite.vx, sprite.vy, frameStep);
  sprite.StepPulse(*this, true);
  sprite.Recolour(*this);
  const float q = static_cast<float>(size.Value()) * sprite.scale * 0.25f;
  const float f = sprite.pulse;
  // Example: size 40 and scale 1 give q = 10. Pulse 0 gives 10 by 10, pulse 0.5 gives 15 by 13.75,
  // and pulse 1 gives 20 by 20.
  sprite.halfWidth = q * (1 + f);
  sprite.halfHeight = q * (1 + f) * 0.5f * f + q;
}
