#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "geometry/paths/curve_sample.h"

class DX_BSplinePnt;

using BSplineNodeAt = std::function<const DX_BSplinePnt&(size_t index)>;

// Samples the Bezier path through `count` nodes: `perSegment` samples per segment between
// consecutive nodes (at least 1), joints once, directions the unit tangents (zero where
// the tangent vanishes). Reversed runs from the last node to the first with the handles
// swapped. A single node gives one sample with direction (1, 0, 0). Whole segments are
// taken up to kMaxCurveSamples. Returns the total length.
float SampleBezierPath(size_t count, const BSplineNodeAt& nodeAt, int perSegment, bool reversed,
                       std::vector<CurveSample>& out);

// Shapes the handles of `last` and of `added`, a node about to follow it: `added` gets an
// in-handle of a third of the way back, and `last` an out-handle mirroring its in-handle,
// or a third of the way forward when that leaves it zero. Changed handles notify.
void ShapeHandlesForAppend(DX_BSplinePnt& last, DX_BSplinePnt& added);
