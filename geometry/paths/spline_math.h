#pragma once
#include <d3dx9math.h>

#include <vector>

#include "geometry/paths/curve_sample.h"

// Whether a segment starting at `start` continues the samples collected so far, that is
// whether the last one is exactly `start`; its first sample is then not repeated.
bool ContinuesSamples(const std::vector<CurveSample>& samples, const D3DXVECTOR3& start);

// Appends the samples t = i/n of the cubic Bezier segment P0..P3 (n >= 1): n + 1 of them,
// or n when the segment continues the samples already collected. Their directions are the
// curve's derivative, not normalised; lengths are left to the caller.
void AppendBezierSegment(std::vector<CurveSample>& samples, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1,
                         const D3DXVECTOR3& p2, const D3DXVECTOR3& p3, int n);

// One knot of a cubic spline, describing the cubic on the interval that ends here around
// its right end: S(x) = y + b dx + M/2 dx^2 + d/6 dx^3 with dx = x - this knot's x.
struct CubicSplineKnot {
  double y = 0;
  double b = 0;  // slope at this knot
  double M = 0;  // second derivative at this knot
  double d = 0;  // third derivative of the interval ending here
  double x = 0;
};

// An interpolating cubic spline over strictly increasing x. Its last second derivative
// comes from the final pass of the elimination rather than being pinned to zero, which
// shapes the last interval as stored paths were drawn.
class CubicSplineTable {
 public:
  // Rebuilds the table from `count` knots. Two knots give the straight line through them,
  // one a constant.
  void Solve(const double* x, const double* y, int count);
  // Outside the knots, the first or last interval's cubic continues. NaN with no knots.
  double Evaluate(double x) const;

  const std::vector<CubicSplineKnot>& Knots() const { return knots_; }

 private:
  std::vector<CubicSplineKnot> knots_;
};

// A plane curve through points as two splines over the point index t: x(t) and y(t).
// Callers fill the three knot vectors, one entry per point, then Solve.
class CubicSplinePair {
 public:
  void Solve();
  // The point at u in [0, 1] of the parameter range, with depth 0.
  D3DXVECTOR3 PointAt(float u) const;
  // Samples at t = t0, t0 + (tLast - t0)/100, ... while t <= tLast, accumulated in double:
  // 101 points, or 100 when rounding carries the last step past the end. A single knot
  // gives its one point.
  void AppendSamples(std::vector<D3DXVECTOR3>& points) const;

  CubicSplineTable xOfT;
  CubicSplineTable yOfT;
  std::vector<double> xs;
  std::vector<double> ys;
  std::vector<double> ts;
};
