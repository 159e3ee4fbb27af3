#pragma once
#include <guiddef.h>

#include <set>

#include "core/params/controls.h"
#include "core/timing/timing.h"

// Always on.
class QXI_ContinuesTimeLine final : public QXI_Timing {
 public:
  QXI_Timing* Clone() const override { return new QXI_ContinuesTimeLine(*this); }
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version) { LoadBaseBlock(archive); }
};

// Off and on periods of random length, joined by fades. The first pair of ranges is the
// off time, the second the on time.
class QXI_RandomTimeLine final : public QXI_Timing {
 public:
  // Made reset: the first step with a positive time starts a fade-in.
  QXI_RandomTimeLine() { Reset(); }

  QXI_Timing* Clone() const override { return new QXI_RandomTimeLine(*this); }
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  float Advance(float time) override;
  void Reset() override;
  float GetPhase() const override;
  float GetCycleLength() const override { return ranges.FadeOutSeconds() + ranges.FadeInSeconds() + onTime_; }
  void CopySettings(const QXI_SmartTiming& timing) override;

  DurationRanges ranges{100, 100, 100, 100};

 private:
  // Leaves the current state; at most two transitions per call.
  void Transition(float clock);

  float nextEvent_ = 0;
  float rate_ = 0;
  float onTime_ = 0;
};

// One on period of a manual timeline, in seconds within the loop.
struct KeyInterval {
  float start = 0;
  float end = 0;
  float fadeInEnd = 0;
  float fadeOutStart = 0;
};

// Intervals in time order. Overlapping intervals are equivalent, so a set keeps only the
// first of each overlapping group inserted.
struct KeyIntervalBefore {
  bool operator()(const KeyInterval& a, const KeyInterval& b) const { return a.end < b.start; }
};
using KeyIntervalSet = std::set<KeyInterval, KeyIntervalBefore>;

void ReadKeyIntervals(DS_IOF_Archive& archive, KeyIntervalSet& intervals);
void WriteKeyIntervals(DS_IOF_Archive& archive, const KeyIntervalSet& intervals);

// A loop of key intervals: on inside them (with their fades), off between them.
class QXI_ManualTimeLine final : public QXI_Timing {
 public:
  QXI_ManualTimeLine();

  QXI_Timing* Clone() const override { return new QXI_ManualTimeLine(*this); }
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  float Advance(float time) override;
  void Reset() override;
  float GetPhase() const override;
  float GetCycleLength() const override { return intervalLength_; }
  void SetLoopLength(unsigned int hundredths) override { loopLength.Set(hundredths); }

  float Position() const { return position_; }

  TimeParam loopLength;
  KeyIntervalSet intervals;

 private:
  // The interval that holds the position or starts within 3 s after it; null for none.
  const KeyInterval* CurrentInterval() const;

  float intervalLength_ = 0;
  float position_ = 0;
};

// Follows another object's timeline (mode 0), or makes a delayed copy of each of its on
// periods (mode 1). The first pair of ranges is the delay, the second the hold time.
class QXI_DependedTimeLine final : public QXI_Timing {
 public:
  QXI_DependedTimeLine();
  // The copy watches its own target id.
  QXI_DependedTimeLine(const QXI_DependedTimeLine& other);

  QXI_Timing* Clone() const override { return new QXI_DependedTimeLine(*this); }
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Looks the target up among the live objects by id.
  void ResolveLinks() override;
  float Advance(float time) override;
  float GetValue() const override;
  int GetState() const override;

  bool IsActive() const { return active_; }

  MediaParamT<GUID> targetId;
  MediaParamT<int> followMode;
  DurationRanges ranges{0, 0, 100, 100};

 private:
  // The target's current timeline; null without a target, while this timeline is already
  // being asked through a chain of targets that leads back to it, and beyond 64 links.
  QXI_Timing* TargetTimeline() const;

  bool active_ = false;
  float copyStart_ = 0;
  float copyFadeInEnd_ = 0;
  float copyFadeOutStart_ = 0;
  float copyEnd_ = 0;
  float now_ = 0;
  bool linked_ = false;
  int lastTargetState_ = kTimelineOff;
  mutable bool asking_ = false;
  SmartCalbackCtrl<QXI_DependedTimeLine> idControl_{&QXI_DependedTimeLine::ResolveLinks};
};
