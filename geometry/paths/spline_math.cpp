/*
 * Sampling helpers for curves. They cover cubic Bezier segments that skip a repeated joint, a
 * cubic spline table solved by one elimination sweep and evaluated per interval in nested form,
 * and a pair of such tables over a shared parameter that turns a point list into a plane curve. A
 * CubicSplinePair is filled, then solved, before it is sampled.
 */
#include "geometry/paths/spline_math.h"

#include <algorithm>
#include <limits>

bool ContinuesSamples(const std::vector<CurveSample>& samples, const D3DXVECTOR3& start) {
  if (samples.empty()) return false;
  const D3DXVECTOR3& last = samples.back().position;
  // The comparison is exact, so only an identical point counts as a continuation.
  return last.x == start.x && last.y == start.y && last.z == start.z;
}

void AppendBezierSegment(std::vector<CurveSample>& samples, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1,
                         const D3DXVECTOR3& p2, const D3DXVECTOR3& p3, int n) {
  const int first = ContinuesSamples(samples, p0) ? 1 : 0;
  const float step = 1.0f / static_cast<float>(n);
  for (int i = first; i <= n; ++i) {
    const float t = static_cast<float>(i) * step;
    const float s = 1.0f - t;
    CurveSample& sample = samples.emplace_back();
    sample.position = p0 * (s * s * s) + p1 * (3 * t * s * s) + p2 * (3 * t * t * s) + p3 * (t * t * t);
    sample.direction = (p1 - p0) * (3 * s * s) + (p2 - p1) * (6 * s * t) + (p3 - p2) * (3 * t * t);
  }
}

void CubicSplineTable::Solve(const double* x, const double* y, int count) {
  knots_.assign(count > 0 ? count : 0, CubicSplineKnot{});
  for (int i = 0; i < count; ++i) {
    knots_[i].x = x[i];
    knots_[i].y = y[i];
  }
  if (count < 2) return;
  if (count >= 3) {
    // One sweep of the tridiagonal elimination, then back substitution.
    std::vector<double> a(count - 1, 0.0), b(count - 1, 0.0);
    double h0 = 0, q = 0, r = 0;
    for (int i = 1; i <= count - 2; ++i) {
      h0 = x[i] - x[i - 1];
      const double h1 = x[i + 1] - x[i];
      r = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
      q = 2 * (h0 + h1);
      const double den = a[i - 1] * h0 + q;
      a[i] = -h1 / den;
      b[i] = (r - b[i - 1] * h0) / den;
    }
    // r, q and h0 are the values left by the last interior row, i = count - 2.
    knots_[count - 1].M = (r - b[count - 2] * h0) / (a[count - 2] * h0 + q);
    for (int i = count - 2; i >= 1; --i) knots_[i].M = a[i] * knots_[i + 1].M + b[i];
  }
  // With two knots every M is zero, so d is zero and b is the chord's slope, which gives the
  // straight line.
  for (int i = count - 1; i >= 1; --i) {
    CubicSplineKnot& k = knots_[i];
    const CubicSplineKnot& prev = knots_[i - 1];
    const double h = k.x - prev.x;
    k.d = (k.M - prev.M) / h;
    k.b = (2 * k.M + prev.M) * h / 6 + (k.y - prev.y) / h;
  }
}

double CubicSplineTable::Evaluate(double x) const {
  if (knots_.empty()) return std::numeric_limits<double>::quiet_NaN();
  const size_t last = knots_.size() - 1;
  if (last == 0) return knots_[0].y;
  size_t k;
  if (x <= knots_[0].x) {
    k = 1;
  } else if (x >= knots_[last].x) {
    k = last;
  } else {
    // The loop keeps knots[lo].x < x <= knots[hi].x, so hi ends at the interval's right knot. With
    // knots at 0, 1, 2, 3 and x = 1.5 it stops at 2. With x = 1 it lands on knot 1 with dx = 0,
    // giving that knot's y.
    size_t lo = 0, hi = last;
    while (lo + 1 < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (knots_[mid].x >= x) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    k = hi;
  }
  const CubicSplineKnot& knot = knots_[k];
  const double dx = x - knot.x;
  return ((knot.d * dx / 6 + knot.M * 0.5) * dx + knot.b) * dx + knot.y;
}

void CubicSplinePair::Solve() {
  // The shortest of the three vectors sets the count, so extra entries are ignored.
  const int count = static_cast<int>(std::min({ts.size(), xs.size(), ys.size()}));
  xOfT.Solve(ts.data(), xs.data(), count);
  yOfT.Solve(ts.data(), ys.data(), count);
}

D3DXVECTOR3 CubicSplinePair::PointAt(float u) const {
  if (ts.empty()) return D3DXVECTOR3(0, 0, 0);
  const float first = static_cast<float>(ts.front());
  const float t = first + u * (static_cast<float>(ts.back()) - first);
  return D3DXVECTOR3(static_cast<float>(xOfT.Evaluate(t)), static_cast<float>(yOfT.Evaluate(t)), 0.0f);
}

void CubicSplinePair::AppendSamples(std::vector<D3DXVECTOR3>& points) const {
  if (ts.empty()) return;
  const double step = (ts.back() - ts.front()) / 100;
  // With knots at t = 0..4 the step is 0.04. Adding it 100 times in double can overshoot 4, which
  // gives the 100-sample case.
  for (double t = ts.front(); ts.back() >= t; t += step) {
    points.push_back(
        D3DXVECTOR3(static_cast<float>(xOfT.Evaluate(t)), static_cast<float>(yOfT.Evaluate(t)), 0.0f));
    if (!(step > 0)) break;  // a single knot, or a range that does not grow
  }
}
