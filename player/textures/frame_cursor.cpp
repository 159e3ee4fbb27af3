/*
 * Moves a frame index through per-frame delays by at most one frame per call.
 */
#include "player/textures/frame_cursor.h"

bool FrameCursor::FrameOver(const std::vector<float>& delays, float t) {
  if (t <= start) start = t;
  if (delays.empty()) return false;
  if (index >= delays.size()) index = 0;  // delays replaced by a shorter list
  // The test is strictly greater, so with a delay of 0.1 and a start of 0, the frame does not
  // change at t = 0.1.
  if (!(t - start > delays[index])) return false;
  start = t;
  return true;
}

void FrameCursor::StepForward(const std::vector<float>& delays, float t) {
  if (FrameOver(delays, t)) index = (index + 1) % delays.size();
}

void FrameCursor::StepBackward(const std::vector<float>& delays, float t) {
  if (FrameOver(delays, t)) index = (index == 0 ? delays.size() : index) - 1;
}
