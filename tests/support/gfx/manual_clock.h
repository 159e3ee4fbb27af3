#pragma once
#include "player/framework/frame_clock.h"

// A frame clock that shows the time a test sets.
class ManualClock final : public FrameClock {
 public:
  void Set(double seconds) { now_ = seconds; }
  double Now() override { return now_; }

 private:
  double now_ = 0.0;
};
