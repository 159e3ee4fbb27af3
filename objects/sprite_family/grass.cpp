/*
 * Blades start at a random x with their foot on the view's bottom edge, a random phase and random
 * mirroring. Each update turns the time and the blade's place across the scene into a slope, and
 * leans the blade about its foot.
 */
#include "objects/sprite_family/grass.h"

#include <cstdlib>

#include "core/math/scalar.h"
#include "objects/sprite_family/sway.h"
#include "objects/sprites/sprite_particle.h"

DS_GrassConstructor::DS_GrassConstructor() {
  timing.flags |= 1;
  category = 6;
  timing.applyMode.Set(2);
}

bool DS_GrassConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_GrassConstructor", kVersion);
  archive->WriteFloat(swayAmplitude);
  return DS_BaseSpriteProp::Save(archive);
}

void DS_GrassConstructor::Load(DS_IOF_Archive& archive, int) {
  archive->ReadFloat(swayAmplitude);
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
}

void DS_GrassConstructor::InitParticle(SpriteParticle& sprite) {
  const ViewEdges view = Edges();
  sprite.position.x = RandomInRange(view.left, view.right);
  sprite.anchorX = sprite.position.x;
  sprite.position.y = view.bottom - sprite.halfHeight;
  sprite.phase = RandomInRange(0, 1.5707964f);
  sprite.axisU.x = std::rand() % 2 ? -1.0f : 1.0f;
  sprite.axisU.z = 0;
}

void DS_GrassConstructor::UpdateParticle(SpriteParticle& sprite) {
  // Where the blade stands across the scene sets its place in the wave; without a scene
  // size every blade is at its start.
  const float width = SceneWidth();
  // Example: width 800 and x 200 give u = 0.5, which adds pi/2 to the time; x 800 adds 2pi.
  const float u = width != 0 ? sprite.position.x / width * 2 : 0;
  const float t = SwaySlope(frameTime + sprite.phase + u * kPi, swayAmplitude);
  sprite.axisV = D3DXVECTOR3(t, 1, 0);
  // With axisV = (t, 1), the point halfHeight along axisV lands at (anchorX, bottom), so the foot
  // stays put while the blade leans.
  sprite.position.x = sprite.anchorX - sprite.halfHeight * t;
}
