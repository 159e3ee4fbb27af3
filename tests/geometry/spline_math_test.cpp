/*
 * Checks the curve helpers: Bezier segments appended as position and tangent samples, a cubic
 * spline table solved through (x, y) knots, and a pair of splines that share one parameter and
 * trace x and y. The Bezier tests pin how many samples each call adds, so joined segments hold
 * their joint once. The table tests pin the per-knot coefficients and show that evaluation beyond
 * the knots runs on along the end cubics. The pair tests pin how 0..1 maps onto the knot
 * parameters and how the fixed-step sampling behaves.
 */
#include "geometry/paths/spline_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Points = std::vector<D3DXVECTOR3>;
using Samples = std::vector<CurveSample>;

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BezierSegmentTest, ConsecutiveSegmentsShareTheirJointOnce) {
  Samples samples;
  const D3DXVECTOR3 a(0, 0, 0), b(10, 0, 0), c(10, 10, 0);
  AppendBezierSegment(samples, a, a, b, b, 4);
  // Four steps give t = 0, 0.25, 0.5, 0.75 and 1, so a fresh list gets five samples.
  ASSERT_EQ(samples.size(), 5u);
  AppendBezierSegment(samples, b, b, c, c, 4);
  ASSERT_EQ(samples.size(), 9u);  // 4 more: the joint (10, 0) is not repeated
  EXPECT_TRUE(samples[4].position == b);
  EXPECT_TRUE(samples[8].position == c);

  // A segment that does not start exactly on the last sample keeps its first sample.
  AppendBezierSegment(samples, D3DXVECTOR3(10, 10.001f, 0), c, c, c, 4);
  // The start is compared exactly: a y of 10.001 against the last sample's 10 counts as new, so
  // all five samples go in, 9 + 5 = 14.
  EXPECT_EQ(samples.size(), 14u);
}

TEST(BezierSegmentTest, OneSampleGivesTheEndsAndTheirTangents) {
  Samples samples;
  const D3DXVECTOR3 p0(0, 0, 0), p1(1, 2, 0), p2(4, 2, 1), p3(6, 0, 0);
  AppendBezierSegment(samples, p0, p1, p2, p3, 1);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_TRUE(samples[0].position == p0);
  EXPECT_TRUE(samples[1].position == p3);
  // With one step the directions are the cubic's derivatives at its ends, 3 (p1 - p0) and 3 (p3 -
  // p2).
  ExpectNear(samples[0].direction, (p1 - p0) * 3);
  ExpectNear(samples[1].direction, (p3 - p2) * 3);

  // Continuing: the end point alone.
  AppendBezierSegment(samples, p3, p3, p0, p0, 1);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_TRUE(samples[2].position == p0);
  // Here p2 and p3 are both p0, so the end tangent is the zero vector.
  ExpectNear(samples[2].direction, (p0 - p0) * 3);
}

TEST(BezierSegmentTest, MidpointAndTangentOfASymmetricArch) {
  Samples samples;
  AppendBezierSegment(samples, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 8, 0), D3DXVECTOR3(8, 8, 0),
                      D3DXVECTOR3(8, 0, 0), 2);
  // At t = 0.5 the point is (p0 + 3 p1 + 3 p2 + p3) / 8 = (32, 48) / 8 = (4, 6), and the tangent
  // 0.75 (p1 - p0) + 1.5 (p2 - p1) + 0.75 (p3 - p2) gives x = 12 and y = 6 - 6 = 0.
  ExpectNear(samples[1].position, D3DXVECTOR3(4, 6, 0));
  ExpectNear(samples[1].direction, D3DXVECTOR3(12, 0, 0));
}

TEST(CubicSplineTableTest, ThreeKnotsSolveToTheStatedSecondDerivatives) {
  const double x[] = {0, 1, 2}, y[] = {0, 1, 0};
  CubicSplineTable table;
  table.Solve(x, y, 3);
  const auto& k = table.Knots();
  ASSERT_EQ(k.size(), 3u);
  // Knot 0 has no interval on its left, so its b and d stay 0.
  EXPECT_DOUBLE_EQ(k[0].M, 0);
  EXPECT_DOUBLE_EQ(k[1].M, -2.4);
  EXPECT_DOUBLE_EQ(k[2].M, -2.4);
  // Slopes and third derivatives from the second derivatives.
  EXPECT_DOUBLE_EQ(k[1].d, -2.4);
  // Each b is the slope at its knot from the interval on its left, (y1 - y0)/h + h (2 M1 + M0)/6 =
  // 1 - 0.8 here. Each d is that interval's third derivative, (M1 - M0)/h = -2.4.
  EXPECT_DOUBLE_EQ(k[1].b, 1 - 0.8);
  EXPECT_DOUBLE_EQ(k[2].d, 0);
  EXPECT_DOUBLE_EQ(k[2].b, -2.4 * 3 / 6 - 1);
  EXPECT_DOUBLE_EQ(k[0].b, 0);
  EXPECT_DOUBLE_EQ(k[0].d, 0);
}

TEST(CubicSplineTableTest, EvaluatesThroughTheKnotsAndExtrapolatesTheEndCubics) {
  const double x[] = {0, 1, 2}, y[] = {0, 1, 0};
  CubicSplineTable table;
  table.Solve(x, y, 3);
  struct Case {
    double x;
    double expected;
  };
  // Knot 1's cubic: y = 1 + 0.2 dx - 1.2 dx^2 - 0.4 dx^3 around x = 1; knot 2's:
  // y = -2.2 dx - 1.2 dx^2 around x = 2.
  const Case cases[] = {
      {0, 0}, {1, 1}, {2, 0}, {0.5, 1 - 0.1 - 0.3 + 0.05}, {-1, 1 - 0.4 - 4.8 + 3.2}, {3, -2.2 - 1.2},
  };
  // x = 0.5 and x = -1 use knot 1's cubic with dx = -0.5 and dx = -2, so the first interval's
  // cubic runs on past the left end. x = 3 uses knot 2's cubic with dx = 1.
  for (const Case& c : cases) EXPECT_NEAR(table.Evaluate(c.x), c.expected, 1e-12) << "x = " << c.x;
}

TEST(CubicSplineTableTest, FewKnotsGiveALineAConstantOrNothing) {
  CubicSplineTable table;
  EXPECT_TRUE(std::isnan(table.Evaluate(0)));
  const double x[] = {1, 3}, y[] = {2, 6};
  table.Solve(x, y, 2);
  // Two knots give the straight line through them, with slope (6 - 2) / (3 - 1) = 2, so x = 2
  // gives 4 and x = 5 past the end gives 10.
  EXPECT_DOUBLE_EQ(table.Evaluate(2), 4);
  EXPECT_DOUBLE_EQ(table.Evaluate(5), 10);
  table.Solve(x, y, 1);
  EXPECT_DOUBLE_EQ(table.Evaluate(7), 2);
  // Solving again replaces the old knots: with none left, evaluation gives NaN, as for a table
  // never solved.
  table.Solve(x, y, 0);
  EXPECT_TRUE(std::isnan(table.Evaluate(1)));
}

CubicSplinePair PairThrough(const std::vector<D3DXVECTOR3>& points) {
  CubicSplinePair pair;
  for (size_t i = 0; i < points.size(); ++i) {
    pair.xs.push_back(points[i].x);
    pair.ys.push_back(points[i].y);
    // Each point's parameter is its index, so the parameters run from 0 to n - 1.
    pair.ts.push_back(static_cast<double>(i));
  }
  pair.Solve();
  return pair;
}

TEST(CubicSplinePairTest, PassesThroughItsPointsAndSamplesAHundredSteps) {
  const CubicSplinePair pair = PairThrough({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 5, 0}});
  ExpectNear(pair.PointAt(0), D3DXVECTOR3(0, 0, 0));
  // PointAt maps 0..1 onto the parameter range 0..3, so 1/3 lands on parameter 1, the second
  // point.
  ExpectNear(pair.PointAt(1.0f / 3), D3DXVECTOR3(10, 10, 0));
  ExpectNear(pair.PointAt(1), D3DXVECTOR3(30, 5, 0));

  Points samples;
  pair.AppendSamples(samples);
  // 101 when the accumulated steps land on the end, 100 when rounding carries past it.
  ASSERT_GE(samples.size(), 100u);
  ASSERT_LE(samples.size(), 101u);
  ExpectNear(samples[0], D3DXVECTOR3(0, 0, 0));
  // Samples step by a hundredth of the range, so sample 50 lies near PointAt(0.5), within the
  // rounding of the accumulated steps.
  ExpectNear(samples[50], pair.PointAt(0.5f), 1e-3f);
}

TEST(CubicSplinePairTest, ASingleKnotGivesOnePointAndFinishes) {
  Points samples;
  PairThrough({{4, 5, 6}}).AppendSamples(samples);
  ASSERT_EQ(samples.size(), 1u);
  // Only x and y are splined, so the z of 6 comes back as 0.
  ExpectNear(samples[0], D3DXVECTOR3(4, 5, 0));
  samples.clear();
  // A pair with no knots appends nothing.
  CubicSplinePair().AppendSamples(samples);
  EXPECT_TRUE(samples.empty());
}

}  // namespace
