/*
 * Rays start at a random x across the view, span the scene's height and lean by rayAngle. Each
 * update may draw a new sideways speed, then moves the ray and steps its pulse.
 */
#include "objects/sprite_family/god_ray.h"

#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "objects/sprites/sprite_particle.h"

bool DS_GodRayConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_GodRayConstructor", kVersion);
  archive->WriteUInt(rayAngle.Value());
  return DS_BaseSpriteProp::Save(archive);
}

void DS_GodRayConstructor::Load(DS_IOF_Archive& archive, int) {
  archive->ReadUInt(rayAngle.Value());
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

void DS_GodRayConstructor::InitParticle(SpriteParticle& sprite) {
  const ViewEdges view = Edges();
  sprite.position.x = RandomInRange(view.left, view.right);
  sprite.vx = RandomInRange(-10, 10);
  sprite.vy = 0;
  sprite.lateral = 0;
  // y is half the view's height, measured from 0.
  sprite.position.y = (view.bottom - view.top) * 0.5f;
  sprite.position.z = 0;
  sprite.drift0 = sprite.drift1 = 0;
  sprite.halfWidth = static_cast<float>(size.Value()) * 0.5f;
  sprite.halfHeight = SceneHeight() * 0.5f;
  const float a = static_cast<float>(rayAngle.Value());
  // Example: 80 degrees give a lean of 100, and 1/tan(100°) is about -0.18, a slight slant. 90
  // degrees give about 0, which is upright.
  const float lean = a < 180 ? 180 - a : 360 - a;
  // A ray laid flat (0, 180 or 360 degrees) has no finite lean and stands upright.
  sprite.axisV = D3DXVECTOR3(FiniteOrZero(1 / std::tan(lean * 2 * kPi / 360)), 1, 0);
  sprite.pulse = RandomInRange(0, 1);
}

void DS_GodRayConstructor::UpdateParticle(SpriteParticle& sprite) {
  // Every quarter second, a coin toss may draw a new speed between -10 and 10.
  if (frameTime - sprite.timer > 0.25f) {
    sprite.timer = frameTime;
    if (std::rand() % 2) {
      sprite.vx = RandomInRange(-10, 10);
      sprite.vy = 0;
      sprite.lateral = 0;
    }
  }
  sprite.Move(sprite.vx, sprite.vy, frameStep);
  sprite.StepPulse(*this, true);
  sprite.Recolour(*this);
}
