#pragma once
#include <cstdint>

#include "core/params/safe_ptr.h"
#include "core/timing/timing.h"

// Timing kinds: one timeline class each.
enum TimingKind { kTimingContinuous = 0, kTimingRandom = 1, kTimingManual = 2, kTimingDependent = 3 };

// An object's timing: the kind (the parameter value itself), how the object applies the
// timeline's value, the current timeline and one stored timeline per kind. Copies share
// the timelines.
class QXI_SmartTiming : public DS_IOF_Item, public MediaParamT<int> {
 public:
  // Starts with a continuous timeline.
  QXI_SmartTiming();
  QXI_SmartTiming(const QXI_SmartTiming& other);
  QXI_SmartTiming& operator=(const QXI_SmartTiming&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // The fields after the block head: kind, apply mode and flags, stored without notice,
  // then the current timeline as a tagged block, which is reset.
  void Load(DS_IOF_Archive& archive, int version);

  // A kind change: the kind's stored timeline becomes current, created first when the
  // kind has none; then the attached controls are told.
  void NotifyChanged(MediaControl* source) override;

  // Makes `timeline` current and the stored timeline of the current kind.
  void SetTimeline(DS_SafePtr<QXI_Timing> timeline);
  QXI_Timing* Current() const { return current_.Get(); }
  QXI_Timing* StoredTimeline(int kind) const { return perKind_[KindSlot(kind)].Get(); }

  // 1: the timeline's value scales the object's alpha; 2: the rate of its local time.
  MediaParamT<int> applyMode;
  // Bit 5 stops the local-time scaling.
  uint32_t flags = 0;
  // Durations, in seconds, that a newly created random timeline takes.
  float defaultFadeIn = 0.5f;
  float defaultHold = 1.0f;
  float defaultFadeOut = 0.5f;
  // The owning object's clock.
  float lastTime = 0;
  float localTime = 0;

 private:
  // Makes the current kind's stored timeline current, creating it first when the kind has
  // none.
  void MakeKindCurrent();

  // A kind outside 0..3 uses the slot of kind 0.
  static int KindSlot(int kind) { return kind >= 0 && kind < 4 ? kind : kTimingContinuous; }

  // Without holders until a timeline is stored: every object makes a timing, and most
  // fill one or two of the five.
  DS_SafePtr<QXI_Timing> current_ = DS_SafePtr<QXI_Timing>::None();
  DS_SafePtr<QXI_Timing> perKind_[4] = {DS_SafePtr<QXI_Timing>::None(), DS_SafePtr<QXI_Timing>::None(),
                                        DS_SafePtr<QXI_Timing>::None(), DS_SafePtr<QXI_Timing>::None()};
};
