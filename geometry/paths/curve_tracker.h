#pragma once
#include <d3dx9math.h>

#include <vector>

#include "core/params/free_list.h"
#include "geometry/paths/curve_sample.h"

// A cursor on a curve's samples: a segment index and the distance into that segment. It
// reads the curve's own sample array, so it sees every rebuild; the curve must outlive it.
// Every move first checks its index against the current sample count.
//
// A side offset w shifts a sample sideways by w x (direction.y, -direction.x): to the
// left of the direction of travel on screen, where y points down.
//
// A zero-length segment has fraction 0 along it, and where a move would take its
// direction from the segment it takes the sample's own, or (1, 0, 0) when that is zero.
//
// Particles make and drop trackers all the time, so they come from the free lists.
class CurveTracker : public FreeListAllocated {
 public:
  explicit CurveTracker(const std::vector<CurveSample>& samples) : samples_(&samples) {}

  // Back to the curve's start.
  void Rewind() {
    index_ = 0;
    distance_ = 0;
  }

  // Moves `step` further; false when the end is reached, with the end point given and the
  // cursor left on the last segment's end. Directions are interpolated, not renormalised.
  bool Advance(D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection, float step);
  // As Advance, on the curve shifted sideways by `sideOffset`: depth 0, and the direction
  // is the shifted segment itself (its length, not a unit).
  bool AdvanceOffset(D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection, float step, float sideOffset);
  // Places the cursor at `distance` from the start, as AdvanceOffset would report it.
  // False for a negative distance (origin, (1, 0, 0)), for no samples, and past the end
  // (the end point). A single sample is reported as it is, with true.
  bool Seek(D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection, float distance, float sideOffset);
  // Moves to the next sample or by `step`, whichever is nearer; `step` keeps what is left.
  // True when a sample was reached with distance to spare. The cursor's distance into its
  // segment is used once and cleared.
  bool StepToNextSample(float& step, D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection);
  // The number of calls a walk `while (step > 0) StepToNextSample(step, ...)` makes from
  // here (with two samples or more), that is 1 + the samples a step passes. 0 with fewer
  // than two samples or a step that is not positive. Does not move the cursor.
  int CountSamplesAhead(float step) const;
  // Sample `index`, clamped to the array, shifted sideways; false with fewer than two.
  bool SampleAt(int index, D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection, float sideOffset) const;

  const std::vector<CurveSample>& Samples() const { return *samples_; }
  int SegmentIndex() const { return index_; }
  float Distance() const { return distance_; }

 private:
  int Count() const { return static_cast<int>(samples_->size()); }
  // Walks the distance over the segments it covers; false, on the last segment's end,
  // when it runs out of curve.
  bool Move(float step);
  float SegmentFraction() const;

  const std::vector<CurveSample>* samples_;
  int index_ = 0;
  float distance_ = 0;
};
