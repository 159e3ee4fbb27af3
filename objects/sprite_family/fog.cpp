/*
 * Fog patches start at a random point with a random drift, pulse and spin matrix. Each update
 * moves a patch, steps its pulse, points its speed back inward on any edge its centre has crossed,
 * turns its axes by its spin and recolours it.
 */
#include "objects/sprite_family/fog.h"

#include <cmath>

#include "core/math/scalar.h"
#include "objects/sprites/sprite_particle.h"

DS_FogConstructor::DS_FogConstructor() {
  pulseMin = 0.2f;
  pulseMax = 1.0f;
  transparency.Set(50);
  timing.flags |= 1;
  timing.applyMode.Set(1);
  category = 2;
}

bool DS_FogConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_FogConstructor", kVersion);
  archive->WriteFloat(maxDriftX);
  archive->WriteFloat(maxDriftY);
  return DS_BaseSpriteProp::Save(archive);
}

void DS_FogConstructor::Load(DS_IOF_Archive& archive, int) {
  archive->ReadFloat(maxDriftX);
  archive->ReadFloat(maxDriftY);
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

void DS_FogConstructor::InitParticle(SpriteParticle& sprite) {
  sprite.position = RandomPointInView();
  sprite.vx = RandomInRange(-maxDriftX, maxDriftX);
  sprite.vy = RandomInRange(-maxDriftY, maxDriftY);
  sprite.pulse = RandomInRange(0, 1);
  // The spin is applied once per update and is not scaled by frameStep: up to 0.004 radians a
  // frame.
  D3DXMatrixRotationZ(&sprite.spin, RandomInRange(-0.004f, 0.004f));
}

void DS_FogConstructor::UpdateParticle(SpriteParticle& sprite) {
  sprite.Move(sprite.vx, sprite.vy, frameStep);
  sprite.StepPulse(*this, false);
  // Each test may apply: the centre is brought back, not the whole patch.
  const ViewEdges view = Edges();
  // Setting the sign instead of flipping it keeps a patch from turning back and forth while its
  // centre stays outside for several frames.
  if (sprite.position.y > view.bottom) sprite.vy = -std::fabs(sprite.vy);
  if (sprite.position.y < view.top) sprite.vy = std::fabs(sprite.vy);
  if (sprite.position.x < view.left) sprite.vx = std::fabs(sprite.vx);
  if (sprite.position.x > view.right) sprite.vx = -std::fabs(sprite.vx);
  D3DXVec3TransformCoord(&sprite.axisU, &sprite.axisU, &sprite.spin);
  D3DXVec3TransformCoord(&sprite.axisV, &sprite.axisV, &sprite.spin);
  sprite.Recolour(*this);
}
