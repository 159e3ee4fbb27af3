/*
 * Holds one process-wide time source that ReadLocalTime forwards to; setting null restores the
 * system clock as the source.
 */
#include "objects/three_d/local_clock.h"

namespace {

bool SystemLocalTime(SYSTEMTIME& time) {
  GetLocalTime(&time);
  return true;
}

LocalTimeSource current = SystemLocalTime;

}  // namespace

bool ReadLocalTime(SYSTEMTIME& time) { return current(time); }

LocalTimeSource SetLocalTimeSource(LocalTimeSource source) {
  const LocalTimeSource previous = current;
  current = source ? source : SystemLocalTime;
  return previous;
}
