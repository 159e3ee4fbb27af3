/*
 * Moves a cursor along a sampled curve: index_ names the current segment, and distance_ how far
 * into it the cursor stands. Move carries a step across segment ends and clamps at the curve's
 * end. Advance and AdvanceOffset interpolate within the segment reached, and Seek jumps there by
 * binary search on the cumulative lengths.
 */
#include "geometry/paths/curve_tracker.h"

namespace {

D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float f) { return a + (b - a) * f; }

// Shifts the point sideways in the xy plane and drops its depth: direction (1, 0, 0) with offset 2
// moves (x, y) to (x, y - 2) at z 0.
D3DXVECTOR3 Shifted(const CurveSample& sample, float sideOffset) {
  return D3DXVECTOR3(sample.position.x + sideOffset * sample.direction.y,
                     sample.position.y - sideOffset * sample.direction.x, 0.0f);
}

}  // namespace

bool CurveTracker::Move(float step) {
  const int last = Count() - 1;
  distance_ += step;
  // Callers check for two samples first. Lengths 2 and 3, from the start: a step of 4 ends 2 into
  // segment 1 and returns true; a step of 6 passes the end, clamps to 3 into segment 1, and
  // returns false.
  while (index_ < last && distance_ > (*samples_)[index_].length) {
    distance_ -= (*samples_)[index_].length;
    ++index_;
  }
  if (index_ < last) return true;
  index_ = last - 1;
  distance_ = (*samples_)[index_].length;
  return false;
}

float CurveTracker::SegmentFraction() const {
  const float length = (*samples_)[index_].length;
  return length > 0 ? distance_ / length : 0.0f;
}

bool CurveTracker::Advance(D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection, float step) {
  if (Count() < 2) return false;
  const bool inside = Move(step);
  const CurveSample& a = (*samples_)[index_];
  const CurveSample& b = (*samples_)[index_ + 1];
  const float f = SegmentFraction();
  outPosition = Lerp(a.position, b.position, f);
  // The direction is blended but not renormalised, so between samples it can be shorter than unit.
  outDirection = Lerp(a.direction, b.direction, f);
  return inside;
}

bool CurveTracker::AdvanceOffset(D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection, float step,
                                 float sideOffset) {
  if (Count() < 2) return false;
  const bool inside = Move(step);
  const D3DXVECTOR3 a = Shifted((*samples_)[index_], sideOffset);
  const D3DXVECTOR3 b = Shifted((*samples_)[index_ + 1], sideOffset);
  outPosition = Lerp(a, b, SegmentFraction());
  // The direction is the shifted segment itself, with its length.
  outDirection = b - a;
  return inside;
}

bool CurveTracker::Seek(D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection, float distance,
                        float sideOffset) {
  outPosition = D3DXVECTOR3(0, 0, 0);
  outDirection = D3DXVECTOR3(1, 0, 0);
  if (distance < 0) return false;
  const int count = Count();
  if (count == 1) {
    outPosition = (*samples_)[0].position;
    outDirection = (*samples_)[0].direction;
    return true;
  }
  if (count == 0) return false;
  // Past the total length, the cursor goes to the last segment's end and false is returned with
  // that point.
  if (distance > (*samples_)[count - 2].cumulative) {
    index_ = count - 2;
    distance_ = 0;
    AdvanceOffset(outPosition, outDirection, (*samples_)[index_].length, sideOffset);
    return false;
  }
  // The first segment whose end lies at or beyond the distance.
  int lo = 0, hi = count - 2;
  // With cumulative sums 2 and 5, distance 3 gives lo = 1, start 2, and 1 into segment 1.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if ((*samples_)[mid].cumulative >= distance) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  const float start = lo == 0 ? 0.0f : (*samples_)[lo - 1].cumulative;
  index_ = lo;
  distance_ = 0;
  // Rounding of the cumulative sums must not carry a distance inside this span past it.
  float into = distance - start;
  if (into > (*samples_)[lo].length) into = (*samples_)[lo].length;
  return AdvanceOffset(outPosition, outDirection, into, sideOffset);
}

bool CurveTracker::StepToNextSample(float& step, D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection) {
  const int count = Count();
  if (count < 2) {
    step = 0;
    return false;
  }
  if (index_ >= count - 1) {
    outPosition = (*samples_)[count - 1].position;
    outDirection = (*samples_)[count - 1].direction;
    step = 0;
    return false;
  }
  // Lengths 2 and 3 from the start: a step of 5 lands on sample 1 with 3 left over and returns
  // true; a following call lands 3 along segment 1 with step 0 and returns false.
  const float t = distance_ + step;
  distance_ = 0;
  const CurveSample& sample = (*samples_)[index_];
  if (t <= sample.length) {
    outDirection = SegmentDirection(*samples_, index_);
    outPosition = sample.position + outDirection * t;
    step = 0;
    return false;
  }
  const CurveSample& next = (*samples_)[index_ + 1];
  outPosition = next.position;
  outDirection = next.direction;
  step = t - sample.length;
  ++index_;
  return true;
}

int CurveTracker::CountSamplesAhead(float step) const {
  const int count = Count();
  // Written as a negated test, this also turns away a NaN step.
  if (count < 2 || !(step > 0)) return 0;
  if (index_ >= count - 1) return 1;
  float t = distance_ + step;
  int j = index_;
  // Counts the current sample and every sample passed: lengths 2 and 3 from the start with a step
  // of 4 give 2.
  while (j < count - 1 && t > (*samples_)[j].length) {
    t -= (*samples_)[j].length;
    ++j;
  }
  return j - index_ + 1;
}

bool CurveTracker::SampleAt(int index, D3DXVECTOR3& outPosition, D3DXVECTOR3& outDirection,
                            float sideOffset) const {
  const int count = Count();
  if (count < 2) return false;
  // The index is clamped to the samples; the direction is the sample's own and is not shifted.
  if (index < 0) index = 0;
  if (index > count - 1) index = count - 1;
  outPosition = Shifted((*samples_)[index], sideOffset);
  outDirection = (*samples_)[index].direction;
  return true;
}
