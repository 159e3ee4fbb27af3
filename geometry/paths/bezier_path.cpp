/*
 * Samples a Bezier path segment by segment from its nodes, and shapes handles for a node being
 * appended.
 */
#include "geometry/paths/bezier_path.h"

#include <cstdint>

#include "geometry/paths/control_points.h"
#include "geometry/paths/spline_math.h"

float SampleBezierPath(size_t count, const BSplineNodeAt& nodeAt, int perSegment, bool reversed,
                       std::vector<CurveSample>& out) {
  out.clear();
  if (count == 0) return 0;
  if (count == 1) {
    CurveSample only;
    only.position = nodeAt(0).Value();
    only.direction = D3DXVECTOR3(1, 0, 0);
    out.push_back(only);
    return 0;
  }
  const int n = perSegment < 1 ? 1 : perSegment;
  // Straight into `out`, whose room a caller that keeps it reuses.
  for (size_t k = 1; k < count; ++k) {
    // Reversed with count 3: k = 1 runs from node 2 to node 1, and k = 2 from node 1 to node 0.
    const DX_BSplinePnt& from = nodeAt(reversed ? count - k : k - 1);
    const DX_BSplinePnt& to = nodeAt(reversed ? count - 1 - k : k);
    const D3DXVECTOR3& p0 = from.Value();
    const D3DXVECTOR3& p3 = to.Value();
    // n samples, plus one for the start point unless ContinuesSamples reports that `out` already
    // continues at p0; checking before appending keeps the cap at whole segments.
    const uint64_t adds = static_cast<uint64_t>(n) + (ContinuesSamples(out, p0) ? 0 : 1);
    if (out.size() + adds > kMaxCurveSamples) break;
    // Running backwards, a node's in-handle points along the travel, so the two handles swap
    // roles.
    const D3DXVECTOR3 p1 = p0 + (reversed ? from.inHandle.Value() : from.outHandle.Value());
    const D3DXVECTOR3 p2 = p3 + (reversed ? to.outHandle.Value() : to.inHandle.Value());
    AppendBezierSegment(out, p0, p1, p2, p3, n);
  }
  for (CurveSample& sample : out) sample.direction = NormaliseOrZero(sample.direction);
  return FillSegmentLengths(out);
}

void ShapeHandlesForAppend(DX_BSplinePnt& last, DX_BSplinePnt& added) {
  const D3DXVECTOR3 chord = added.Value() - last.Value();
  added.inHandle.Set(chord * -0.33f);
  const D3DXVECTOR3 mirrored = -last.inHandle.Value();
  if (!(last.outHandle.Value() == mirrored)) last.outHandle.Set(mirrored);
  // Last at the origin with zero handles, added at (3, 0, 0): added's in-handle becomes (-0.99, 0,
  // 0), and last's out-handle becomes (0.99, 0, 0).
  if (IsZero(last.outHandle.Value())) last.outHandle.Set(-added.inHandle.Value());
}
