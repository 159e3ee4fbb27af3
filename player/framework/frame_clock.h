#pragma once
#include <windows.h>

// Where the framework takes the time of each frame from, in seconds. Tests put in a clock
// of their own so that frame times are exact.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double Now() = 0;
};

// The performance counter, counted from the clock's construction.
class SystemClock final : public FrameClock {
 public:
  SystemClock();
  double Now() override;

 private:
  LARGE_INTEGER frequency_{};
  LARGE_INTEGER start_{};
};
