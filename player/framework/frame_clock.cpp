/*
 * Turns performance-counter ticks into seconds since construction: ticks elapsed divided by ticks
 * per second.
 */
#include "player/framework/frame_clock.h"

SystemClock::SystemClock() {
  QueryPerformanceFrequency(&frequency_);
  QueryPerformanceCounter(&start_);
}

double SystemClock::Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
}
