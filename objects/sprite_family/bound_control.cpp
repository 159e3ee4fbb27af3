/*
 * Saves and loads one edge's settings and decides, frame by frame, what a flowing sprite does at
 * that edge. SetEdge must be called first: it picks the edge's two member-function tests, and with
 * no edge set, Test answers false. Test sends a free sprite to TestFree, which decides whether to
 * take hold of it. A sprite held by this edge goes to TestHeld, which runs the fades, pauses and
 * clamping on each frame until it sets holder back to -1. The sprite's pulse, holdClock,
 * releaseTime, frozen and reentry fields carry that state across frames.
 */
#include "objects/sprite_family/bound_control.h"

#include <algorithm>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "objects/sprite_family/flow.h"
#include "objects/sprites/sprite_particle.h"

// A block with no parent: the mode as a long, then the four unsigned values in the order Load
// reads them.
bool DS_BoundControl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BoundControl", kVersion);
  archive->WriteLong(mode.Value());
  for (const auto* value : {&fadeOutTime, &fadeInTime, &shortestPause, &longestPause})
    archive->WriteUInt(value->Value());
  return true;
}

void DS_BoundControl::Load(DS_IOF_Archive& archive) {
  ReadLongValue(archive, mode.Value());
  for (auto* value : {&fadeOutTime, &fadeInTime, &shortestPause, &longestPause})
    archive->ReadUInt(value->Value());
}

void DS_BoundControl::SetEdge(int k) {
  // Both tables follow the Edge order, so kTop (0) picks the above-view and top-crossing tests.
  static const EdgeTest kOutside[4] = {&SpriteParticle::IsAboveView, &SpriteParticle::IsBelowView,
                                       &SpriteParticle::IsLeftOfView, &SpriteParticle::IsRightOfView};
  static const EdgeTest kTouching[4] = {&SpriteParticle::CrossesTop, &SpriteParticle::CrossesBottom,
                                        &SpriteParticle::CrossesLeft, &SpriteParticle::CrossesRight};
  edge_ = k;
  // Any k outside 0..3 leaves both tests null, and Test then declines every sprite.
  const bool known = k >= 0 && k < 4;
  outside_ = known ? kOutside[k] : nullptr;
  touching_ = known ? kTouching[k] : nullptr;
}

bool DS_BoundControl::Test(SpriteParticle& sprite, DS_FlowConstructor& owner) const {
  if (!outside_) return false;
  // A holder of -1 means the sprite is free; otherwise only the edge that holds it acts on it.
  if (sprite.holder == -1) return TestFree(sprite, owner);
  return sprite.holder == edge_ && TestHeld(sprite, owner);
}

bool DS_BoundControl::TestFree(SpriteParticle& sprite, DS_FlowConstructor& owner) const {
  switch (mode.Value()) {
    case 0:
      if (!(sprite.*outside_)(owner)) return false;
      // A sprite that is still visible is only taken hold of here; TestHeld fades it out. Once its
      // pulse is 0, the next pass moves it across and marks it for re-entry.
      if (sprite.pulse <= 0) {
        MoveToOppositeEdge(sprite, owner);
        sprite.reentry = 1;
      }
      break;
    case 1:
      if (!(sprite.*touching_)(owner)) return false;
      Reverse(sprite);
      break;
    case 2:
      if (!(sprite.*outside_)(owner)) return false;
      Reverse(sprite);
      // The pause starts now and the sprite waits frozen, held until TestHeld lets it go.
      sprite.releaseTime = PauseEnd(owner);
      sprite.holdClock = owner.frameTime;
      sprite.frozen = 1;
      break;
    default:
      return false;
  }
  sprite.holder = edge_;
  return true;
}

bool DS_BoundControl::TestHeld(SpriteParticle& sprite, DS_FlowConstructor& owner) const {
  const float dt = owner.frameStep;
  switch (mode.Value()) {
    case 0:
      if (sprite.reentry == 1) {  // back in at the opposite edge: the pause, then the fade-in
        sprite.holdClock += dt;
        // The sprite stays frozen until the frame clock passes releaseTime, which was set when the
        // sprite was released after its fade-out.
        if (sprite.holdClock <= sprite.releaseTime) return true;
        sprite.frozen = 0;
        if (sprite.pulse >= 1) {
          sprite.holder = -1;
          sprite.reentry = 0;
        } else {
          const unsigned int fade = fadeInTime.Value();
          // The step per frame is dt scaled by 1000/fade. For example, a 500 ms fade-in at a dt of
          // 0.1 adds 0.2, reaching 1 in five frames. A zero fade jumps straight to 1.
          sprite.pulse =
              fade == 0 ? 1 : std::min(1.0f, sprite.pulse + 1000.0f / static_cast<float>(fade) * dt);
        }
      } else if (sprite.pulse <= 0) {  // faded out: released, frozen for the pause
        sprite.holder = -1;
        sprite.releaseTime = PauseEnd(owner);
        sprite.holdClock = owner.frameTime;
        sprite.frozen = 1;
      } else {
        const unsigned int fade = fadeOutTime.Value();
        sprite.pulse = fade == 0 ? 0 : std::max(0.0f, sprite.pulse - 1000.0f / static_cast<float>(fade) * dt);
      }
      return true;
    case 1:
      // Mode 1 keeps the sprite inside the view and lets it go once it no longer touches the edge.
      KeepWithin(sprite, owner, true);
      if (!(sprite.*touching_)(owner)) sprite.holder = -1;
      return true;
    case 2:
      KeepWithin(sprite, owner, false);
      sprite.holdClock += dt;
      if (sprite.holdClock <= sprite.releaseTime) return true;
      sprite.frozen = 0;
      if (!(sprite.*outside_)(owner)) sprite.holder = -1;
      return true;
    default:
      return true;
  }
}

float DS_BoundControl::PauseEnd(const DS_FlowConstructor& owner) const {
  // Milliseconds to seconds: a shortest pause of 500 becomes 0.5.
  const float shortest = static_cast<float>(shortestPause.Value()) * 0.001f;
  const float longest = static_cast<float>(longestPause.Value()) * 0.001f;
  return RandomInRange(shortest, longest) + owner.frameTime;
}

void DS_BoundControl::Reverse(SpriteParticle& sprite) const {
  // A top or bottom edge reverses drift1; a left or right edge reverses drift0.
  if (edge_ == kTop || edge_ == kBottom)
    sprite.drift1 = -sprite.drift1;
  else
    sprite.drift0 = -sprite.drift0;
}

void DS_BoundControl::MoveToOppositeEdge(SpriteParticle& sprite, const DS_FlowConstructor& owner) const {
  const ViewEdges view = owner.Edges();
  D3DXVECTOR3& p = sprite.position;
  switch (edge_) {
    case kTop:
      // For example, with a bottom edge of 600 and a halfHeight of 20, y becomes 619.
      p.y = view.bottom + sprite.halfHeight - 1;
      p.x = RandomInRange(view.left, view.right);
      break;
    case kBottom:
      p.y = view.top - sprite.halfHeight + 1;
      p.x = RandomInRange(view.left, view.right);
      break;
    case kLeft:
      p.x = view.right + sprite.halfWidth - 1;
      p.y = RandomInRange(view.top, view.bottom);
      break;
    default:
      p.x = view.left - sprite.halfWidth + 1;
      p.y = RandomInRange(view.top, view.bottom);
      break;
  }
}

void DS_BoundControl::KeepWithin(SpriteParticle& sprite, const DS_FlowConstructor& owner, bool inside) const {
  const ViewEdges view = owner.Edges();
  const bool vertical = edge_ == kTop || edge_ == kBottom;
  float& at = vertical ? sprite.position.y : sprite.position.x;
  // Inside negates the half size. With top 0, bottom 600 and halfHeight 20, inside gives a range
  // of 20..580 and outside gives -20..620.
  const float half = (vertical ? sprite.halfHeight : sprite.halfWidth) * (inside ? -1.0f : 1.0f);
  const float high = (vertical ? view.bottom : view.right) + half;
  const float low = (vertical ? view.top : view.left) - half;
  // An overshoot is pulled one unit back within the range; 590 against a high of 580 becomes 579.
  if (at > high) at = high - 1;
  if (at < low) at = low + 1;
}
