/*
 * Each flash keeps its state in its pulse. At 0 it waits out its delay on the input clock, then is
 * placed anew and lit at 1. Above 0 it fades and may flicker back on the frame clock until it
 * drops below 0, which starts a new random pause.
 */
#include "objects/sprite_family/lighting.h"

#include <cstdlib>

#include "core/math/scalar.h"
#include "objects/sprites/sprite_particle.h"

DS_LightingConstructor::DS_LightingConstructor() {
  blendMode.Set(1);
  viewFlag = true;
}

bool DS_LightingConstructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_LightingConstructor", kVersion);
  archive->WriteUInt(pauses.low.Value());
  archive->WriteUInt(pauses.high.Value());
  return DS_BaseSpriteProp::Save(archive);
}

void DS_LightingConstructor::Load(DS_IOF_Archive& archive, int version) {
  if (version >= 2) {
    archive->ReadUInt(pauses.low.Value());
    archive->ReadUInt(pauses.high.Value());
  }
  DS_BaseSpriteProp::Load(archive, archive.ReadParentVersion());
  // These run after the base load, so the stored timing cannot undo them.
  timing.flags &= ~1u;
  timing.Set(kTimingRandom);
}

void DS_LightingConstructor::InitParticle(SpriteParticle& sprite) {
  sprite.Resize(*this);
  // Resize comes first because the inset point needs the half sizes to keep the whole flash inside
  // the view.
  sprite.position = RandomPointInViewInset(sprite.halfWidth, sprite.halfHeight);
  D3DXMATRIX tilt;
  D3DXMatrixRotationZ(&tilt, RandomInRange(-0.3926991f, 0.3926991f));
  const D3DXVECTOR3 across(std::rand() % 2 ? -1.0f : 1.0f, 0, 0);
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXVec3TransformCoord(&sprite.axisU, &across, &tilt);
  D3DXVec3TransformCoord(&sprite.axisV, &up, &tilt);
  sprite.pulse = 0;
}

void DS_LightingConstructor::UpdateParticle(SpriteParticle& sprite) {
  if (sprite.pulse == 0) {
    if (lastFrameInput - sprite.timer > sprite.delay) {
      sprite.timer = lastFrameInput;
      InitParticle(sprite);
      sprite.pulse = 1;
      // The timer switches to the frame clock for the flicker test.
      sprite.timer = frameTime;
    }
  } else {
    sprite.pulse -= frameStep * 6.0f;
    if (frameTime - sprite.timer > 0.15f) {
      sprite.timer = frameTime;
      if (std::rand() % 2) sprite.pulse = 1;
    }
  }
  if (sprite.pulse < 0) {
    sprite.pulse = 0;
    sprite.timer = lastFrameInput;
    sprite.delay = pauses.Random();
  }
  sprite.Recolour(*this);
}
