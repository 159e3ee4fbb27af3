/*
 * Helpers the preset systems share: reading the current timeline, turning float counts into
 * bounded integers, counting one-shot emission per cycle, and attaching with a single buffer.
 */
#include "particles_classic/presets/preset_frame.h"

#include <climits>

#include "particles_classic/system/particle_system_mech.h"
#include "player/render/scene_context.h"

float TimelineValue(const QXI_RenderObjData& object) {
  const QXI_Timing* timeline = object.timing.Current();
  return timeline ? timeline->GetValue() : 0.0f;
}

int ClampCount(float n, size_t room) {
  // Written as !(n >= 1) so that NaN, like anything below 1, gives 0.
  if (!(n >= 1.0f)) return 0;
  // The clamp comes before the cast, because converting a float beyond int's range is undefined.
  if (n >= static_cast<float>(room)) return static_cast<int>(room);
  return static_cast<int>(n);
}

int OneShotCount(const QXI_RenderObjData& object, unsigned int count, int& emittedCount, size_t room) {
  const QXI_Timing* timeline = object.timing.Current();
  if (!timeline) return 0;
  if (timeline->GetState() == kTimelineOff) emittedCount = 0;
  // Example: a timeline at 0.4 with a count of 50 and 12 already released makes 8 due.
  const float due = timeline->GetValue() * static_cast<float>(count) - static_cast<float>(emittedCount);
  const int n = ClampCount(due, room);
  // The running total saturates at INT_MAX rather than overflowing.
  emittedCount = n > INT_MAX - emittedCount ? INT_MAX : emittedCount + n;
  return n;
}

const SceneContext* AttachOneBuffer(QXI_ParticleSystemCtrl& system, QXI_ParticleSystemMech* mech) {
  // The qualified call runs the base Attach rather than an override, so a subclass's Attach can
  // call this helper without recursing.
  system.QXI_ParticleSystemCtrl::Attach(mech);
  if (mech) mech->ResizeBuffers(1);
  return system.keepId ? nullptr : SceneContext::Current();
}
