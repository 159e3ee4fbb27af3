/*
 * Turns the control points into the walker's points, either the points themselves or samples of a
 * spline through them, and sums their length. AdvancePingPong walks those points back and forth
 * and updates the walker in place, so Rebuild must run again after any change to the control
 * points.
 */
#include "geometry/paths/path_ctrl_points.h"

#include <cmath>

#include "core/params/smart_point.h"
#include "geometry/paths/spline_math.h"

void QXI_PathCtrlPoints::Rebuild() {
  walkPoints_.clear();
  const int count = GetPointCount();
  if (smoothing.Value() != 0 && count >= 3) {
    CubicSplinePair spline;
    for (int i = 0; i < count; ++i) {
      const D3DXVECTOR3& position = GetPoint(i)->Value();
      spline.xs.push_back(position.x);
      spline.ys.push_back(position.y);
      // The parameter is the point index, so each control point gets an equal share of the samples
      // whatever its spacing.
      spline.ts.push_back(i);
    }
    spline.Solve();
    spline.AppendSamples(walkPoints_);
  } else {
    for (int i = 0; i < count; ++i) walkPoints_.push_back(GetPoint(i)->Value());
  }
  walkLength_ = 0;
  for (size_t i = 1; i < walkPoints_.size(); ++i)
    walkLength_ += VectorLength(walkPoints_[i] - walkPoints_[i - 1]);
}

void QXI_PathCtrlPoints::ForEachSegment(SegmentCallback callback) const {
  for (size_t i = 1; i < walkPoints_.size(); ++i) callback(walkPoints_[i - 1], walkPoints_[i]);
}

void QXI_PathCtrlPoints::AdvancePingPong(D3DXVECTOR3& outPosition) {
  const int count = static_cast<int>(walkPoints_.size());
  if (count == 0) return;
  if (walker.index >= count || walker.index < 0) walker = PingPongWalker();
  if (count == 1 || !(walkLength_ > 0)) {
    outPosition = walkPoints_[walker.index];
    return;
  }
  // There and back again returns the walker to the same point heading the same way.
  const float roundTrip = 2 * walkLength_;
  if (!std::isfinite(walker.distance)) walker.distance = 0;
  // A path 10 long has a round trip of 20, so a distance of 45 becomes 5.
  if (walker.distance >= roundTrip) walker.distance = std::fmod(walker.distance, roundTrip);
  for (;;) {
    // A walker left heading off either end (the points were rebuilt under it) turns round.
    if (walker.forward && walker.index == count - 1) walker.forward = false;
    if (!walker.forward && walker.index == 0) walker.forward = true;
    const int next = walker.forward ? walker.index + 1 : walker.index - 1;
    const D3DXVECTOR3 segment = walkPoints_[next] - walkPoints_[walker.index];
    const float length = VectorLength(segment);
    if (length > 0) walker.direction = segment / length;
    // Written negated so that a NaN length also stops the walk. Trace with points at x = 0, 10,
    // 20, starting at index 0 going forward with distance 25: the walker reaches index 1 with 15
    // left, then index 2 with 5 left and turns back, then stops 5 into the next segment, giving x
    // = 15.
    if (!(length <= walker.distance)) break;
    walker.index = next;
    if (next == 0 || next == count - 1) walker.forward = !walker.forward;
    walker.distance -= length;
  }
  outPosition = walkPoints_[walker.index] + walker.direction * walker.distance;
}
