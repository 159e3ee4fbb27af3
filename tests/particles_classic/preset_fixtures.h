#pragma once
#include "core/timing/timing.h"

namespace preset_fixtures {

// A timeline whose value and state a test sets step by step.
class ScriptedTimeline : public QXI_Timing {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  void Set(float value, int state = kTimelineOn) {
    value_ = value;
    state_ = state;
  }
};

}  // namespace preset_fixtures
