#pragma once
#include <memory>

#include "core/params/random_hundredths.h"
#include "core/params/scaled_param.h"
#include "core/registry/registry.h"

class QXI_SmartTiming;

// Timeline states.
enum TimelineState { kTimelineOn = 0, kTimelineOff = 1, kTimelineFadingIn = 2, kTimelineFadingOut = 3 };

// A timeline: its own clock, run from the absolute times it is given, and at any moment a
// value in 0..1 and a state. Shared between an object and its clones; an object that keeps
// a timeline of its own gives each of its copies a copy.
class QXI_Timing : public DS_IOF_Item, public IOF_Family<QXI_Timing> {
 public:
  QXI_Timing() = default;
  QXI_Timing& operator=(const QXI_Timing&) = delete;

  // A new timeline of this class with these settings and this clock; null for a class that
  // cannot be copied, whose timeline is then shared.
  virtual QXI_Timing* Clone() const { return nullptr; }

  // Finds what the timeline follows, once every object of its slide exists.
  virtual void ResolveLinks() {}
  // Steps the clock to absolute time `time` (capped, scaled by the speed); returns `time`.
  virtual float Advance(float time) { return speed.Advance(time); }
  virtual void Reset() {
    speed.lastTime = 0;
    speed.clockTime = 0;
  }
  virtual float GetValue() const { return value_; }
  virtual float GetPhase() const { return 0.0f; }
  virtual float GetCycleLength() const { return 0.0f; }
  virtual int GetState() const { return state_; }
  virtual void SetLoopLength(unsigned int hundredths) {}
  // Takes the default durations that a smart timing gives the timelines it creates.
  virtual void CopySettings(const QXI_SmartTiming& timing) {}

  // The base block has no fields.
  void Load(DS_IOF_Archive&, int) {}

  // The speed factor and the timeline's clock.
  MediaSpeedParam speed;

 protected:
  QXI_Timing(const QXI_Timing&) = default;

  // The base block, after every timeline's own block.
  static void SaveBaseBlock(DS_IOF_Archive& archive) { archive.WriteBlockHead(L"QXI_Timing", 1); }
  // Reads the base block's head, which ends every timeline's stored form.
  static void LoadBaseBlock(DS_IOF_Archive& archive) { archive.ReadParentVersion(); }

  int state_ = kTimelineOn;
  float value_ = 1.0f;
};

// Random durations of the random and the dependent timeline, in hundredths of a second:
// two ranges to draw from and the two fade lengths.
struct DurationRanges {
  DurationRanges(unsigned int firstLow, unsigned int firstHigh, unsigned int secondLow,
                 unsigned int secondHigh);
  DurationRanges(const DurationRanges&) = default;
  DurationRanges& operator=(const DurationRanges&) = delete;

  // The six values in order: first pair, second pair, fade in, fade out.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  float FadeInSeconds() const { return fadeIn.ScaledValue(); }
  float FadeOutSeconds() const { return fadeOut.ScaledValue(); }

  RandomHundredths first;
  RandomHundredths second;
  TimeParam fadeIn;
  TimeParam fadeOut;
};
