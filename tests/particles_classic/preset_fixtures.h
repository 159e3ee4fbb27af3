#pragma once
#include "core/timing/smart_timing.h"
#include "core/timing/timing.h"

namespace preset_fixtures {

// A timeline whose value and state (and, for the cycled systems, phase and cycle length) a
// test sets step by step.
class ScriptedTimeline : public QXI_Timing {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  void Set(float value, int state = kTimelineOn) {
    value_ = value;
    state_ = state;
  }
  float GetPhase() const override { return phase; }
  float GetCycleLength() const override { return cycle; }

  float phase = 0;
  float cycle = 0;
};

// Gives an object's timing a scripted timeline and returns it.
inline ScriptedTimeline* Script(QXI_SmartTiming& timing) {
  auto* timeline = new ScriptedTimeline();
  timing.SetTimeline(DS_SafePtr<QXI_Timing>(timeline));
  return timeline;
}

}  // namespace preset_fixtures
