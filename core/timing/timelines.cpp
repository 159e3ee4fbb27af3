/*
 * Implements the continuous, random, manual and dependent timelines. The random one runs a
 * four-state cycle on its clock, with nextEvent_ marking when the current state ends. The manual
 * one moves a position through a loop and takes its value from the key interval there. The
 * dependent one finds another object's current timeline through the registry on every use and
 * either passes its answers on or schedules delayed copies of its on periods, with a thread-local
 * link count and a per-timeline flag cutting off cycles and long chains. Each Save writes its own
 * block, then the base block head that Load reads last.
 */
#include "core/timing/timelines.h"

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "core/registry/render_object_registry.h"
#include "core/timing/smart_timing.h"

// --- continuous ---

bool QXI_ContinuesTimeLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ContinuesTimeLine", 1);
  SaveBaseBlock(archive);
  return true;
}

// --- random ---

bool QXI_RandomTimeLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_RandomTimeLine", 1);
  ranges.Save(archive);
  SaveBaseBlock(archive);
  return true;
}

void QXI_RandomTimeLine::Load(DS_IOF_Archive& archive, int) {
  ranges.Load(archive);
  LoadBaseBlock(archive);
}

// Off with nextEvent_ at 0, so the first Advance whose clock passes 0 takes the default case into
// a fade-in. onTime_ is drawn here because, apart from this, only leaving a fade-out draws it.
void QXI_RandomTimeLine::Reset() {
  QXI_Timing::Reset();
  nextEvent_ = 0;
  rate_ = 0;
  state_ = kTimelineOff;
  onTime_ = ranges.second.Random();
}

void QXI_RandomTimeLine::Transition(float clock) {
  // A zero fade keeps the previous rate: the value then jumps.
  auto startFade = [this](float seconds) {
    nextEvent_ += seconds;
    if (seconds != 0) rate_ = 1 / seconds;
  };
  // Each new deadline is added to the previous one, not to the clock, so a late call keeps the
  // schedule. Example: a fade-in ending at 2 with onTime_ 1 and clock 3.5 ends the on period at 3,
  // so the fade-out starts at once.
  switch (state_) {
    case kTimelineFadingIn:
      state_ = kTimelineOn;
      value_ = 1;
      rate_ = 0;
      nextEvent_ += onTime_;
      if (nextEvent_ > clock) return;
      [[fallthrough]];
    case kTimelineOn:
      state_ = kTimelineFadingOut;
      value_ = 1;
      startFade(ranges.FadeOutSeconds());
      return;
    case kTimelineFadingOut:
      state_ = kTimelineOff;
      value_ = 0;
      rate_ = 0;
      nextEvent_ += ranges.first.Random();
      onTime_ = ranges.second.Random();
      if (nextEvent_ > clock) return;
      [[fallthrough]];
    default:
      state_ = kTimelineFadingIn;
      value_ = 0;
      startFade(ranges.FadeInSeconds());
      return;
  }
}

float QXI_RandomTimeLine::Advance(float time) {
  QXI_Timing::Advance(time);
  const float clock = speed.clockTime;
  // The state changes only once the clock passes the deadline; in between, the fades interpolate
  // against the time left. Example: a 0.5 s fade-in (rate 2) ending at 10.5, at clock 10.25, gives
  // 1 - 0.25 × 2 = 0.5.
  if (clock > nextEvent_) Transition(clock);
  if (state_ == kTimelineFadingIn) value_ = 1 - (nextEvent_ - clock) * rate_;
  if (state_ == kTimelineFadingOut) value_ = (nextEvent_ - clock) * rate_;
  return time;
}

float QXI_RandomTimeLine::GetPhase() const {
  if (state_ != kTimelineOn) return 0;
  // nextEvent_ is the end of the on period, so this is the share of it gone by: onTime_ 2 with 0.5
  // left gives 0.75.
  return 1 - (nextEvent_ - speed.clockTime) / onTime_;
}

void QXI_RandomTimeLine::CopySettings(const QXI_SmartTiming& timing) {
  ranges.fadeIn.Set(static_cast<unsigned int>(timing.defaultFadeIn * 100));
  ranges.fadeOut.Set(static_cast<unsigned int>(timing.defaultFadeOut * 100));
  const auto hold = static_cast<unsigned int>(timing.defaultHold * 100);
  ranges.second.low.Set(hold);
  ranges.second.high.Set(hold);
}

// --- manual ---

void ReadKeyIntervals(DS_IOF_Archive& archive, KeyIntervalSet& intervals) {
  // Each record is four floats in the order WriteKeyIntervals uses, and a record cut short by the
  // stream's end is dropped. The set keeps only the first of intervals that overlap or touch: with
  // 0..2 kept, 2..4 compares equal and is discarded.
  int count = 0;
  archive->ReadInt(count);
  ReadCounted(archive.Stream(), count, 4 * sizeof(float), [&](int64_t) {
    KeyInterval interval;
    archive->ReadFloat(interval.start);
    archive->ReadFloat(interval.end);
    archive->ReadFloat(interval.fadeInEnd);
    archive->ReadFloat(interval.fadeOutStart);
    if (!archive->Ended()) intervals.insert(interval);
  });
}

void WriteKeyIntervals(DS_IOF_Archive& archive, const KeyIntervalSet& intervals) {
  archive->WriteInt(static_cast<int>(intervals.size()));
  for (const KeyInterval& interval : intervals) {
    archive->WriteFloat(interval.start);
    archive->WriteFloat(interval.end);
    archive->WriteFloat(interval.fadeInEnd);
    archive->WriteFloat(interval.fadeOutStart);
  }
}

QXI_ManualTimeLine::QXI_ManualTimeLine() {
  loopLength.Set(1000);
  speed.lastTime = 0;
  state_ = kTimelineOff;
  value_ = 0;
}

bool QXI_ManualTimeLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ManualTimeLine", 1);
  archive->WriteUInt(loopLength.Value());
  WriteKeyIntervals(archive, intervals);
  SaveBaseBlock(archive);
  return true;
}

void QXI_ManualTimeLine::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, loopLength);
  ReadKeyIntervals(archive, intervals);
  LoadBaseBlock(archive);
}

const KeyInterval* QXI_ManualTimeLine::CurrentInterval() const {
  for (const KeyInterval& interval : intervals) {
    // The set is sorted and its intervals disjoint, so the first one ending at or after the
    // position is the only one that can hold it or come next. Example at position 5: 7..9 is
    // returned, 9..12 gives null.
    if (interval.end >= position_) return interval.start <= position_ + 3 ? &interval : nullptr;
  }
  return nullptr;
}

float QXI_ManualTimeLine::Advance(float time) {
  QXI_Timing::Advance(time);
  const float loop = loopLength.ScaledValue();
  // A loop of no length cannot wrap: the position just runs on.
  position_ = loop != 0 ? FloatMod(position_ + speed.step, loop) : position_ + speed.step;

  const KeyInterval* interval = CurrentInterval();
  const float p = position_;
  if (!interval) {
    state_ = kTimelineOff;
    value_ = 0;
    intervalLength_ = 0;
    return time;
  }
  if (p < interval->start || p > interval->end) {
    state_ = kTimelineOff;
    value_ = 0;
  } else if (p < interval->fadeInEnd) {
    // Here p is at least start and below fadeInEnd, so the divisor is positive and a fade-in of no
    // length is skipped. Example: start 2, fadeInEnd 3, p 2.25 gives 0.25.
    state_ = kTimelineFadingIn;
    value_ = (p - interval->start) / (interval->fadeInEnd - interval->start);
  } else if (p < interval->fadeOutStart) {
    state_ = kTimelineOn;
    value_ = 1;
  } else {
    state_ = kTimelineFadingOut;
    // A fade-out of no length has reached its end.
    value_ = interval->end > interval->fadeOutStart
                 ? 1 - (p - interval->fadeOutStart) / (interval->end - interval->fadeOutStart)
                 : 0;
  }
  intervalLength_ = interval->end - interval->start;
  return time;
}

void QXI_ManualTimeLine::Reset() {
  QXI_Timing::Reset();
  intervalLength_ = 0;
  position_ = 0;
  state_ = kTimelineOff;
  value_ = 0;
}

float QXI_ManualTimeLine::GetPhase() const {
  if (state_ != kTimelineOn) return 0;
  const KeyInterval* interval = CurrentInterval();
  if (!interval) return 0;
  // The share of the on part gone by. The on state puts the position inside it, so the divisor is
  // positive. Example: 3..7 at position 6 gives 0.75.
  return 1 - (interval->fadeOutStart - position_) / (interval->fadeOutStart - interval->fadeInEnd);
}

// --- dependent ---

namespace {

// Each link of a chain of dependent timelines is a level of calls, and every timeline of
// the chain walks the rest of it: a longer chain answers off, as a cycle does.
constexpr int kMaxChainLinks = 64;

// The links of the chain being asked on this thread.
thread_local int askedLinks = 0;

// Marks a timeline as being asked for the length of one call into its target.
class AskingTarget {
 public:
  explicit AskingTarget(bool& flag) : flag_(flag) {
    flag_ = true;
    ++askedLinks;
  }
  ~AskingTarget() {
    flag_ = false;
    --askedLinks;
  }

 private:
  bool& flag_;
};

}  // namespace

QXI_DependedTimeLine::QXI_DependedTimeLine() { idControl_.Attach(&targetId, this); }

QXI_DependedTimeLine::QXI_DependedTimeLine(const QXI_DependedTimeLine& other)
    : QXI_Timing(other),
      targetId(other.targetId),
      followMode(other.followMode),
      ranges(other.ranges),
      active_(other.active_),
      copyStart_(other.copyStart_),
      copyFadeInEnd_(other.copyFadeInEnd_),
      copyFadeOutStart_(other.copyFadeOutStart_),
      copyEnd_(other.copyEnd_),
      now_(other.now_),
      linked_(other.linked_),
      lastTargetState_(other.lastTargetState_) {
  idControl_.Attach(&targetId, this);
}

bool QXI_DependedTimeLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_DependedTimeLine", 2);
  archive.WriteGuid(targetId.Value());
  archive->WriteInt(followMode.Value());
  ranges.Save(archive);
  SaveBaseBlock(archive);
  return true;
}

void QXI_DependedTimeLine::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, targetId);
  if (version >= 2) {
    LoadParam(archive, followMode);
    ranges.Load(archive);
  }
  LoadBaseBlock(archive);
}

void QXI_DependedTimeLine::ResolveLinks() {
  const RenderObjectRegistry* registry = RenderObjectRegistry::Get();
  // linked_ records only whether the target exists now. The copy state is cleared, so a target
  // already on at the next Advance counts as just come on and starts a copy.
  linked_ = registry && registry->FindTiming(targetId.Value());
  active_ = false;
  lastTargetState_ = kTimelineOff;
}

QXI_Timing* QXI_DependedTimeLine::TargetTimeline() const {
  // The target is looked up on every use, so an object that has gone away is simply no
  // longer found.
  if (!linked_ || asking_ || askedLinks >= kMaxChainLinks) return nullptr;
  const RenderObjectRegistry* registry = RenderObjectRegistry::Get();
  QXI_SmartTiming* timing = registry ? registry->FindTiming(targetId.Value()) : nullptr;
  return timing ? timing->Current() : nullptr;
}

float QXI_DependedTimeLine::Advance(float time) {
  // Mode 0 needs no stepping, since its answers are read from the target when asked. The base
  // clock is not stepped either: copy times are in the absolute time given.
  if (followMode.Value() != 1) return time;
  QXI_Timing* target = TargetTimeline();
  if (!target) return time;
  AskingTarget asking(asking_);
  now_ = time;
  // A copy starts only when the target leaves off and none is running, so an on period that begins
  // during a copy is never copied. Example: at time 10 with delay 0.5, fades 0.5 and hold 1, the
  // copy runs 10.5, 11, 12, 12.5.
  if (!active_ && target->GetState() != kTimelineOff && lastTargetState_ == kTimelineOff) {
    active_ = true;
    copyStart_ = time + ranges.first.Random();
    copyFadeInEnd_ = copyStart_ + ranges.FadeInSeconds();
    copyFadeOutStart_ = copyFadeInEnd_ + ranges.second.Random();
    copyEnd_ = copyFadeOutStart_ + ranges.FadeOutSeconds();
  }
  if (active_ && time > copyEnd_) active_ = false;
  lastTargetState_ = target->GetState();
  return time;
}

float QXI_DependedTimeLine::GetValue() const {
  QXI_Timing* target = TargetTimeline();
  if (!target) return 0;
  if (followMode.Value() == 0) {
    AskingTarget asking(asking_);
    return target->GetValue();
  }
  const float p = now_;
  if (p > copyEnd_) return 0;
  // Strict comparisons mean a fade of no length is never entered, so no divisor is zero. Example:
  // with the times above, 12.25 gives 1 - 0.25 / 0.5 = 0.5.
  if (p > copyFadeOutStart_) return 1 - (p - copyFadeOutStart_) / (copyEnd_ - copyFadeOutStart_);
  if (p > copyFadeInEnd_) return 1;
  if (p > copyStart_) return (p - copyStart_) / (copyFadeInEnd_ - copyStart_);
  return 0;
}

int QXI_DependedTimeLine::GetState() const {
  QXI_Timing* target = TargetTimeline();
  if (!target) return kTimelineOff;
  if (followMode.Value() == 0) {
    AskingTarget asking(asking_);
    return target->GetState();
  }
  const float p = now_;
  if (p > copyEnd_) return kTimelineOff;
  if (p > copyFadeOutStart_) return kTimelineFadingOut;
  if (p > copyFadeInEnd_) return kTimelineOn;
  if (p > copyStart_) return kTimelineFadingIn;
  return kTimelineOff;
}
