/*
 * Gives each sprite its start state from the source's settings and supplies the per-sprite steps
 * that the objects' hooks use. These cover pulsing, moving while dropping non-finite steps, and
 * testing the sprite's extent against the view rectangle. The constructor reads the scale range,
 * size, pulse rate and colour from the source, so these must be set before any sprite is made.
 */
#include "objects/sprites/sprite_particle.h"

#include <cmath>
#include <cstdlib>

#include "core/math/scalar.h"
#include "objects/sprites/base_sprite_prop.h"

SpriteParticle::SpriteParticle(DS_BaseSpriteProp& source, float pictureAspect) {
  D3DXMatrixIdentity(&spin);
  // With a strip, the picture's aspect covers the whole strip, and a frame is narrower by the
  // frame count; aspect 0.25 with 4 frames gives 1.
  aspect = source.stripAnimation ? pictureAspect * static_cast<float>(source.StripFrames()) : pictureAspect;
  scale = FiniteOrZero(RandomInRange(source.scaleMin, source.scaleMax));
  Resize(source);
  Respawn(source);
}

void SpriteParticle::Respawn(const DS_BaseSpriteProp& source) {
  timer = delay = releaseTime = holdClock = 0;
  holder = -1;
  reentry = 0;
  frozen = 0;
  pulse = 1;
  pulseVelocity = std::rand() % 2 ? -source.pulseRate : source.pulseRate;
  Recolour(source);
}

void SpriteParticle::ResetState() { timer = delay = releaseTime = holdClock = 0; }

void SpriteParticle::Resize(const DS_BaseSpriteProp& source) {
  const float s = static_cast<float>(source.size.Value()) * scale * 0.5f;
  // The longer side gets `s`: size 64 at scale 1 and aspect 0.5 give a half width of 32 and a half
  // height of 16.
  if (aspect < 1) {
    halfWidth = s;
    halfHeight = s * aspect;
  } else {
    halfHeight = s;
    halfWidth = s / aspect;
  }
}

void SpriteParticle::Recolour(const DS_BaseSpriteProp& source) { colour = source.SpriteColour(pulse); }

void SpriteParticle::StepPulse(DS_BaseSpriteProp& source, bool reinit) {
  // frameStep is the frame clock's latest step, so the pulse rate counts per unit of that clock.
  pulse += source.frameStep * pulseVelocity;
  if (pulse < source.pulseMin) {
    // The hook runs before the bounce, so the pulse and velocity set just below replace whatever
    // InitParticle gave them.
    if (reinit) source.InitParticle(*this);
    pulseVelocity = -pulseVelocity;
    pulse = source.pulseMin;
  } else if (pulse > source.pulseMax) {
    pulseVelocity = -pulseVelocity;
    pulse = source.pulseMax;
  }
  // Limits that are not finite bound nothing: the pulse then starts again at 0.
  pulse = FiniteOrZero(pulse);
}

void SpriteParticle::Move(float vx, float vy, float seconds) {
  position.x += FiniteOrZero(vx * seconds);
  position.y += FiniteOrZero(vy * seconds);
}

bool SpriteParticle::IsLeftOfView(const DS_ViewObjCtrl& view) const {
  // These wholly-outside tests use absolute half sizes, so a mirrored sprite tests the same as an
  // unmirrored one.
  return view.Edges().left > position.x + std::fabs(halfWidth);
}
bool SpriteParticle::IsRightOfView(const DS_ViewObjCtrl& view) const {
  return position.x - std::fabs(halfWidth) > view.Edges().right;
}
bool SpriteParticle::IsBelowView(const DS_ViewObjCtrl& view) const {
  return position.y - std::fabs(halfHeight) > view.Edges().bottom;
}
bool SpriteParticle::IsAboveView(const DS_ViewObjCtrl& view) const {
  return view.Edges().top > position.y + std::fabs(halfHeight);
}
bool SpriteParticle::CrossesTop(const DS_ViewObjCtrl& view) const {
  // The crossing tests use the signed half sizes, so for a mirrored sprite the two sides swap.
  return view.Edges().top > position.y - halfHeight;
}
bool SpriteParticle::CrossesBottom(const DS_ViewObjCtrl& view) const {
  return position.y + halfHeight > view.Edges().bottom;
}
bool SpriteParticle::CrossesLeft(const DS_ViewObjCtrl& view) const {
  return view.Edges().left > position.x - halfWidth;
}
bool SpriteParticle::CrossesRight(const DS_ViewObjCtrl& view) const {
  return position.x + halfWidth > view.Edges().right;
}
