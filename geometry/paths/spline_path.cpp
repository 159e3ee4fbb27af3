/*
 * Samples the path's Bezier nodes into the given list, keeps the sampler's total length, and
 * shapes each appended node's handles against the current last node.
 */
#include "geometry/paths/spline_path.h"

#include "geometry/paths/bezier_path.h"

void SplinePath::SampleSpline(std::vector<CurveSample>& out, int samplesPerSegment, bool reversed) {
  const std::vector<PointPtr>& nodes = PointVector();
  length_ = SampleBezierPath(
      nodes.size(), [&](size_t i) -> const DX_BSplinePnt& { return *nodes[i]; }, samplesPerSegment, reversed,
      out);
}

void SplinePath::PrepareAppend(DX_BSplinePnt& added) {
  if (GetPointCount() > 0) ShapeHandlesForAppend(*PointVector().back(), added);
}
