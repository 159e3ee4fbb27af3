#pragma once
#include <cstdint>
#include <vector>

// Which frame of an animated image is showing and since when. Shared by every record that
// plays frames with per-frame delays.
struct FrameCursor {
  uint32_t index = 0;
  float start = 0.0f;  // time the current frame began, in seconds

  // A time at or before the frame's start restarts its clock. Once more than the current
  // frame's delay has passed, moves one frame on (or back), wrapping, and restarts the
  // clock: one frame per call, however much time has passed.
  void StepForward(const std::vector<float>& delays, float t);
  void StepBackward(const std::vector<float>& delays, float t);
  void Rewind() { *this = FrameCursor(); }

 private:
  bool FrameOver(const std::vector<float>& delays, float t);
};
