/*
 * Builds each smart curve's samples from its nodes. Bezier nodes go through the shared path
 * sampler. Polyline corners give one sample each. Cubic spline corners come from a spline solved
 * over the node index and sampled evenly in it.
 */
#include "geometry/paths/smart_curves.h"

#include <algorithm>
#include <cstdint>

#include "geometry/paths/bezier_path.h"
#include "geometry/paths/spline_math.h"

std::vector<CurveSample> QXI_SmartBSpline::BuildSamples(int perSegment) const {
  const auto& points = nodes.Value();
  std::vector<CurveSample> samples;
  SampleBezierPath(
      points.size(), [&](size_t i) -> const DX_BSplinePnt& { return *points[i]; }, perSegment, false,
      samples);
  return samples;
}

void QXI_SmartBSpline::PrepareAppend(DX_BSplinePnt& last, DX_BSplinePnt& added) {
  ShapeHandlesForAppend(last, added);
}

std::vector<CurveSample> QXI_SmartPolyline::BuildSamples(int) const {
  const auto& points = nodes.Value();
  // Nodes past kMaxCurveSamples are dropped.
  std::vector<CurveSample> samples(std::min(points.size(), kMaxCurveSamples));
  for (size_t k = 0; k < samples.size(); ++k) samples[k].position = points[k]->Value();
  FillSegmentLengths(samples);
  for (size_t k = 0; k + 1 < samples.size(); ++k) samples[k].direction = SegmentDirection(samples, k);
  // Running from the end means samples[k - 1] still holds its own segment's direction when it is
  // added. The last sample, which the loop above does not set, ends with the last segment's
  // direction.
  for (size_t k = samples.size(); k-- > 1;) {
    samples[k].direction = NormaliseOrZero(samples[k].direction + samples[k - 1].direction);
  }
  return samples;
}

void QXI_SmartPolyline::PrepareAppend(QXI_CornerBSplinePnt& last, QXI_CornerBSplinePnt& added) {
  ShapeHandlesForAppend(last, added);
}

std::vector<CurveSample> QXI_SmartCubicSpline::BuildSamples(int setting) const {
  const auto& points = nodes.Value();
  if (points.size() < 3) return QXI_SmartPolyline::BuildSamples(setting);
  CubicSplinePair spline;
  for (size_t i = 0; i < points.size(); ++i) {
    spline.xs.push_back(points[i]->Value().x);
    spline.ys.push_back(points[i]->Value().y);
    spline.ts.push_back(static_cast<double>(i));
  }
  spline.Solve();
  const uint64_t n = setting < 1 ? 1 : static_cast<uint64_t>(setting);
  // There are nodes x n intervals, not (nodes - 1) x n. With 4 nodes and a setting of 2 there are
  // 8 intervals and 9 samples, and t steps by 3/8.
  const uint64_t intervals = points.size() * n;
  // Cut at a whole node's share of samples when the cap is reached.
  const uint64_t taken = std::min<uint64_t>(intervals, (kMaxCurveSamples - 1) / n * n);
  std::vector<CurveSample> samples(static_cast<size_t>(taken + 1));
  for (uint64_t i = 0; i <= taken; ++i) {
    samples[i].position = spline.PointAt(static_cast<float>(i) / static_cast<float>(intervals));
  }
  FillSegmentLengths(samples);
  return samples;
}
