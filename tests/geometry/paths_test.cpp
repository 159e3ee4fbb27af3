/*
 * Exercises the path and curve classes: the ping-pong walker over a path's walk points, inserting
 * and removing control points with their handle setup and change notifications, each node curve's
 * sampling, closest-point and segment queries, and the cap on sample counts. AddPoints inserts the
 * points and then calls Rebuild; samples and walk points follow the points only after a Rebuild,
 * as the copy test shows. SpyControl objects append their names to a shared Log when notified, so
 * comparing logs checks which controls heard of a change and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/param_spies.h"
#include "geometry/paths/smart_curves.h"
#include "geometry/paths/spline_path.h"
#include "support/test_archive.h"

namespace {

using Log = std::vector<std::string>;

// Compares each axis on its own, so a failure names the axis that is off.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

template <class Path>
void AddPoints(Path& path, const std::vector<D3DXVECTOR3>& positions) {
  // A null second argument names no source control; in the insertion test below, the control
  // passed as source is left out of the notifications.
  for (const D3DXVECTOR3& p : positions) path.InsertPoint(DX_SmartPnt(p), nullptr);
  path.Rebuild();
}

// ---------------------------------------------------------------------------------------
// Ping-pong walker

// The x of each point the walker passes, stepping 1 at a time over `steps` steps.
std::vector<float> PingPongXs(QXI_PathCtrlPoints& path, int steps) {
  std::vector<float> xs;
  D3DXVECTOR3 p(-1, -1, -1);
  for (int i = 0; i < steps; ++i) {
    // walker.distance is the total distance walked, so each step adds 1 and AdvancePingPong places
    // p at that total along the there-and-back walk.
    path.walker.distance += 1;
    path.AdvancePingPong(p);
    // Keeps only x values that are whole multiples of 10, the point positions in the tests that
    // use it, so the result lists the points passed.
    if (p.x == std::floor(p.x) && static_cast<int>(p.x) % 10 == 0) xs.push_back(p.x);
    // After every step the walker's index must stay inside WalkPoints.
    EXPECT_GE(path.walker.index, 0);
    EXPECT_LT(path.walker.index, static_cast<int>(path.WalkPoints().size()));
  }
  return xs;
}

TEST(PingPongTest, WalksThereAndBackWithinTheSegments) {
  SmartPath<DX_SmartPnt> path;
  AddPoints(path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  // Points at 0, 10 and 20 make a 20-long path, 40 per round trip: distances 10, 20, 30, 40 and 50
  // land on x 10, 20, 10, 0 and 10.
  EXPECT_EQ(PingPongXs(path, 50), (std::vector<float>{10, 20, 10, 0, 10}));
}

TEST(PingPongTest, DegenerateWalksFinishAtOnce) {
  const std::vector<std::vector<D3DXVECTOR3>> cases = {
      {},                                 // nothing: the output stays
      {{5, 6, 0}},                        // one point
      {{5, 6, 0}, {5, 6, 0}, {5, 6, 0}},  // coincident: no length
  };
  for (const auto& points : cases) {
    SmartPath<DX_SmartPnt> path;
    AddPoints(path, points);
    path.walker.distance = 3;
    D3DXVECTOR3 p(-1, -1, -1);
    path.AdvancePingPong(p);
    // With no points p keeps (-1,-1,-1); with one point or only coincident points it is that point
    // whatever the distance.
    ExpectNear(p, points.empty() ? D3DXVECTOR3(-1, -1, -1) : D3DXVECTOR3(5, 6, 0));
  }
}

TEST(PingPongTest, HugeAndEndlessDistancesFinish) {
  SmartPath<DX_SmartPnt> path;
  AddPoints(path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  D3DXVECTOR3 p;
  // At 40 per round trip, 1000 trips end back at x 0 and the remaining 15 land on x 15; the loose
  // tolerance allows for float rounding at 40015.
  path.walker.distance = 40 * 1000 + 15;  // whole round trips, then 15 on
  path.AdvancePingPong(p);
  ExpectNear(p, D3DXVECTOR3(15, 0, 0), 1e-2f);
  // Distances of 1e30 and infinity must still return, leaving a finite point.
  path.walker.distance += 1e30f;
  path.AdvancePingPong(p);
  path.walker.distance = INFINITY;
  path.AdvancePingPong(p);
  EXPECT_TRUE(std::isfinite(p.x));
}

TEST(PingPongTest, RestartsWhenThePointsShrinkUnderIt) {
  SmartPath<DX_SmartPnt> path;
  AddPoints(path, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  D3DXVECTOR3 p;
  path.walker.distance = 25;
  path.AdvancePingPong(p);
  // Distance 25 lies on the segment from x 20 to 30, so the walker's index is 2.
  ASSERT_EQ(path.walker.index, 2);
  // Removing the higher index first keeps index 2 valid for the second removal; afterwards only x
  // 0 and 10 remain and the walker's index 2 is out of range.
  path.RemovePoint(3, nullptr);
  path.RemovePoint(2, nullptr);
  path.Rebuild();
  path.walker.distance = 4;
  path.AdvancePingPong(p);
  ExpectNear(p, D3DXVECTOR3(0, 0, 0));  // restarted from the first point, distance 0
}

TEST(PingPongTest, SmoothingWalksASplineWhenThereAreThreePoints) {
  SmartPath<DX_SmartPnt> path;
  // With smoothing on, two points still walk the straight segment; a third point turns the walk
  // points into a sampled spline of at least 100 points starting at the first node.
  path.smoothing.Set(1);
  AddPoints(path, {{0, 0, 0}, {100, 0, 0}});
  EXPECT_EQ(path.WalkPoints().size(), 2u);  // two points: the straight segment
  path.walker.distance = 30;
  D3DXVECTOR3 p;
  path.AdvancePingPong(p);
  ExpectNear(p, D3DXVECTOR3(30, 0, 0));

  path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(200, 100, 0)), nullptr);
  path.Rebuild();
  EXPECT_GE(path.WalkPoints().size(), 100u);
  ExpectNear(path.WalkPoints().front(), D3DXVECTOR3(0, 0, 0));
  int segments = 0;
  path.ForEachSegment([&](const D3DXVECTOR3&, const D3DXVECTOR3&) { ++segments; });
  // ForEachSegment visits each consecutive pair of walk points, one fewer than the points.
  EXPECT_EQ(segments, static_cast<int>(path.WalkPoints().size()) - 1);
}

// ---------------------------------------------------------------------------------------
// Inserting and removing points

TEST(SplinePathTest, InsertingGivesBothNeighboursAThirdOfTheChord) {
  Log log;
  SpyControl editor("E", log), other("O", log);
  SplinePath path;
  path.AddControl(&editor);
  path.AddControl(&other);
  DX_BSplinePnt* first = path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(0, 0, 0)), &editor);
  EXPECT_TRUE(first->outHandle.Value() == D3DXVECTOR3(0, 0, 0));
  DX_BSplinePnt* second = path.InsertPoint(DX_BSplinePnt(D3DXVECTOR3(30, 60, 0)), &editor);
  // The chord from (0,0) to (30,60) is (30,60); each neighbour gets 0.33 of it, the first point's
  // out-handle forward and the second's in-handle backward.
  ExpectNear(first->outHandle.Value(), D3DXVECTOR3(9.9f, 19.8f, 0));
  ExpectNear(second->inHandle.Value(), D3DXVECTOR3(-9.9f, -19.8f, 0));
  // Only O is logged, once per insert: the editor passed as source is not told of its own inserts.
  EXPECT_EQ(log, (Log{"O", "O"}));

  // A point whose in-handle is set mirrors it into its out-handle instead.
  second->inHandle.Value() = D3DXVECTOR3(-1, 2, 0);
  path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(90, 60, 0)), nullptr);
  // Because the second point's in-handle is (-1,2), its out-handle becomes the negation (1,-2)
  // instead of a share of the chord.
  ExpectNear(second->outHandle.Value(), D3DXVECTOR3(1, -2, 0));
  // GetPoint returns null outside 0 to count - 1.
  EXPECT_EQ(path.GetPoint(3), nullptr);
  EXPECT_EQ(path.GetPoint(-1), nullptr);
}

TEST(SmartCurveTest, InsertTellsTheNodeVectorAndRemembersTheIndex) {
  Log log;
  SpyControl curveSpy("curve", log), nodesSpy("nodes", log), indexSpy("index", log);
  QXI_SmartPolyline line;
  line.AddControl(&curveSpy);
  line.nodes.AddControl(&nodesSpy);
  line.nodes.currentIndex.AddControl(&indexSpy);
  EXPECT_EQ(line.nodes.currentIndex.Value(), -1);
  line.InsertPoint(DX_SmartPnt(D3DXVECTOR3(0, 0, 0)), nullptr);
  QXI_CornerBSplinePnt* second = line.InsertPoint(DX_SmartPnt(D3DXVECTOR3(10, 0, 0)), nullptr);
  // Each insert notifies the index, then the node vector, then the curve, in that order.
  EXPECT_EQ(log, (Log{"index", "nodes", "curve", "index", "nodes", "curve"}));
  // currentIndex is -1 before any insert and then the index of the last inserted point.
  EXPECT_EQ(line.nodes.currentIndex.Value(), 1);
  // 0.33 of the 10-long chord, pointing back toward the first point.
  ExpectNear(second->inHandle.Value(), D3DXVECTOR3(-3.3f, 0, 0));

  log.clear();
  line.RemovePoint(0, nullptr);
  line.RemovePoint(5, nullptr);  // past the end: nothing
  // Removing notifies the node vector and the curve but not the index; an index past the end
  // changes nothing and notifies no one.
  EXPECT_EQ(log, (Log{"nodes", "curve"}));
  EXPECT_EQ(line.GetPoint(0), second);
  EXPECT_EQ(line.GetPoint(1), nullptr);
}

// ---------------------------------------------------------------------------------------
// Node curves

TEST(SmartCurveTest, PolylineDirectionsAreChordsAndBisectors) {
  QXI_SmartPolyline line;
  // Chords (10,0), (0,10) and a zero chord: the first sample takes its chord's direction, inner
  // samples take the bisector of the chords on either side, and the last takes the last chord's.
  AddPoints(line, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}});
  const auto& s = line.Samples();
  ASSERT_EQ(s.size(), 4u);
  const float r = std::sqrt(0.5f);
  ExpectNear(s[0].direction, D3DXVECTOR3(1, 0, 0));
  ExpectNear(s[1].direction, D3DXVECTOR3(r, r, 0));
  // The zero-length last chord falls back to (1, 0, 0) before the bisectors are taken.
  ExpectNear(s[2].direction, D3DXVECTOR3(r, r, 0));
  ExpectNear(s[3].direction, D3DXVECTOR3(1, 0, 0));
  EXPECT_FLOAT_EQ(line.GetLength(), 20);
  // A sample's length is the chord from it to the next point, so s[2] gets 0 and the total is 10 +
  // 10 = 20.
  EXPECT_EQ(s[2].length, 0);
}

TEST(SmartCurveTest, BSplineSamplesLikeASplinePath) {
  QXI_SmartBSpline curve;
  SplinePath path;
  const std::vector<D3DXVECTOR3> points = {{0, 0, 0}, {40, 10, 0}, {60, 60, 0}};
  AddPoints(curve, points);
  AddPoints(path, points);
  // Two segments at 20 samples each plus the end point give 41; both classes must produce the same
  // positions, with unit directions.
  ASSERT_EQ(curve.Samples().size(), 41u);
  ASSERT_EQ(path.Samples().size(), 41u);
  for (size_t i = 0; i < 41; ++i) {
    EXPECT_TRUE(curve.Samples()[i].position == path.Samples()[i].position);
    EXPECT_NEAR(VectorLength(curve.Samples()[i].direction), 1, 1e-5f);
  }
}

TEST(SmartCurveTest, CubicSplineSamplesTheNodesEvenlyWithoutDirections) {
  QXI_SmartCubicSpline curve;
  curve.sampleCount = 5;
  AddPoints(curve, {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}});
  const auto& s = curve.Samples();
  // The cubic spline's count is per node, not per segment: 3 x 5 + 1 = 16.
  ASSERT_EQ(s.size(), 16u);  // three nodes x 5 + 1
  ExpectNear(s[0].position, D3DXVECTOR3(0, 0, 0));
  ExpectNear(s[15].position, D3DXVECTOR3(20, 0, 0));
  for (const CurveSample& sample : s) EXPECT_TRUE(sample.direction == D3DXVECTOR3(0, 0, 0));

  // A side offset moves nothing, and a tracker reports no direction.
  D3DXVECTOR3 plain, shifted, direction;
  curve.PointAtDistance(7, 0, plain, nullptr);
  curve.PointAtDistance(7, 25, shifted, nullptr);
  ExpectNear(shifted, plain);
  curve.CreateTracker()->Advance(plain, direction, 3);
  EXPECT_TRUE(direction == D3DXVECTOR3(0, 0, 0));

  // Below three nodes, a polyline.
  curve.RemovePoint(2, nullptr);
  curve.Rebuild();
  ASSERT_EQ(curve.Samples().size(), 2u);
  // With two nodes the curve is sampled as a polyline, whose first direction is the normalised
  // chord to (10,10).
  ExpectNear(curve.Samples()[0].direction, D3DXVECTOR3(std::sqrt(0.5f), std::sqrt(0.5f), 0));
}

TEST(SmartCurveTest, CopySharesTheNodesAndKeepsTheIndexSilently) {
  QXI_SmartPolyline line;
  AddPoints(line, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Log log;
  SpyControl spy("S", log);
  line.AddControl(&spy);
  line.nodes.AddControl(&spy);
  // A shared node's count before the copy, to measure how many holders the copy adds.
  const int before = line.nodes.Value()[0].RefCount();

  // Copying into another curve class shares the node objects themselves, copies the current index
  // and the samples, and notifies no one.
  QXI_SmartCubicSpline copy(line);
  EXPECT_EQ(copy.nodes.currentIndex.Value(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.GetPoint(i), line.GetPoint(i));
  // The copy's vector and its history's mirror.
  EXPECT_EQ(line.nodes.Value()[0].RefCount(), before + 2);
  EXPECT_EQ(copy.Samples().size(), 3u);  // the source's samples until it rebuilds
  // The curve's own controls are not copied, and the empty log shows the copy notified no control.
  EXPECT_EQ(copy.ControlCount(), 0u);
  EXPECT_EQ(copy.nodes.ControlCount(), 1u);
  EXPECT_TRUE(copy.nodes.UndoControl().History().empty());
  EXPECT_TRUE(log.empty());

  // Moving a shared node shows in both; inserting changes one list.
  line.GetPoint(1)->Value().y = 5;
  EXPECT_EQ(copy.GetPoint(1)->Value().y, 5);
  copy.InsertPoint(DX_SmartPnt(D3DXVECTOR3(0, 20, 0)), nullptr);
  EXPECT_EQ(line.GetPointCount(), 3);
  copy.Rebuild();
  // Four nodes at the default 20 each plus one: 81 samples.
  EXPECT_EQ(copy.Samples().size(), 4u * 20 + 1);

  const QXI_SmartPolyline fresh;
  // A source that was never edited passes on its -1 index.
  EXPECT_EQ(QXI_SmartPolyline(fresh).nodes.currentIndex.Value(), -1);
}

// ---------------------------------------------------------------------------------------
// Curve questions

TEST(CurveTest, ClosestPointPicksTheNearestSegmentAndTheFirstOnTies) {
  QXI_SmartPolyline line;
  AddPoints(line, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  struct Case {
    D3DXVECTOR3 query, point, direction;
  };
  const Case cases[] = {
      {{5, -3, 0}, {5, 0, 0}, {1, 0, 0}},    // on the first segment
      {{14, 6, 0}, {10, 6, 0}, {0, 1, 0}},   // on the second
      {{15, -5, 0}, {10, 0, 0}, {1, 0, 0}},  // the shared corner: the first segment wins
      {{-4, 0, 0}, {0, 0, 0}, {1, 0, 0}},    // clamped to the start
  };
  // Each query returns the nearest point on the nearest segment and that segment's unit direction;
  // (15,-5) is about 7.07 from the corner (10,0) on both segments, and the first segment wins the
  // tie.
  for (const Case& c : cases) {
    D3DXVECTOR3 point, direction;
    ASSERT_TRUE(line.ClosestPoint(c.query, &point, &direction));
    ExpectNear(point, c.point);
    ExpectNear(direction, c.direction);
  }
  // Both outputs may be null.
  EXPECT_TRUE(line.ClosestPoint(D3DXVECTOR3(1, 1, 0), nullptr, nullptr));

  QXI_SmartPolyline single;
  AddPoints(single, {{3, 3, 0}});
  D3DXVECTOR3 direction(0, 0, 0);
  // A single point has no segment: the call returns false but still sets the direction to (1,0).
  EXPECT_FALSE(single.ClosestPoint(D3DXVECTOR3(0, 0, 0), nullptr, &direction));
  EXPECT_TRUE(direction == D3DXVECTOR3(1, 0, 0));

  // A zero-length winning segment gives its sample's direction.
  QXI_SmartPolyline stub;
  AddPoints(stub, {{0, 0, 0}, {0, 0, 0}});
  ASSERT_TRUE(stub.ClosestPoint(D3DXVECTOR3(1, 1, 0), nullptr, &direction));
  EXPECT_TRUE(std::isfinite(direction.x) && std::isfinite(direction.y));
}

TEST(CurveTest, SegmentsAndSpansInOrder) {
  QXI_SmartPolyline line;
  AddPoints(line, {{0, 0, 0}, {3, 4, 0}, {3, 10, 0}});
  std::vector<std::pair<float, float>> spans;
  line.ForEachSpan([&](float start, float end) { spans.emplace_back(start, end); });
  // Spans are running distance ranges: (0,0) to (3,4) is 5 long and (3,4) to (3,10) is 6, giving 0
  // to 5 and 5 to 11.
  EXPECT_EQ(spans, (std::vector<std::pair<float, float>>{{0, 5}, {5, 11}}));
  std::vector<D3DXVECTOR3> ends;
  line.ForEachSegment([&](const D3DXVECTOR3&, const D3DXVECTOR3& to) { ends.push_back(to); });
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_TRUE(ends[1] == D3DXVECTOR3(3, 10, 0));
  // The callback is called without a check, so an empty std::function throws bad_function_call.
  EXPECT_THROW(line.ForEachSpan(QXI_Curve::SpanCallback()), std::bad_function_call);
}

TEST(SplinePathTest, ReversedSamplingRunsFromTheLastNodeWithSwappedHandles) {
  SplinePath path;
  AddPoints(path, {{0, 0, 0}, {30, 60, 0}, {90, 60, 0}});
  std::vector<CurveSample> backwards;
  // Sampling with the reverse flag set, 20 per segment, must match the forward samples read
  // backwards within 1e-3.
  path.SampleSpline(backwards, 20, true);
  const auto& forwards = path.Samples();
  ASSERT_EQ(backwards.size(), forwards.size());
  for (size_t i = 0; i < forwards.size(); ++i) {
    ExpectNear(backwards[i].position, forwards[forwards.size() - 1 - i].position, 1e-3f);
  }
  // Length() and GetLength() must agree within 1e-3.
  EXPECT_NEAR(path.Length(), path.GetLength(), 1e-3f);
}

// ---------------------------------------------------------------------------------------
// Bounded sampling

class SampleCapTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(SampleCapTest);

TEST_P(SampleCapTest, AHostilePointCountStopsAtTheCap) {
  // 30000 stored nodes at 100 samples a segment would be three million samples.
  constexpr int kNodes = 30000;
  ArchiveWriter stored;
  stored.UInt(kNodes);
  for (int i = 0; i < kNodes; ++i)
    stored.Int(1).Float(i * 10.0f).Float(0).Float(0).Raw(std::vector<float>(6, 0).data(), 24);
  auto& a = Open(stored);
  SplinePath path;
  // The nodes are read straight into the point vector, without going through InsertPoint.
  ReadBSplinePointVector(a.archive(), path.PointVector());
  ASSERT_EQ(path.GetPointCount(), kNodes);
  path.perSegment = 100;
  path.Rebuild();
  // Whole segments only: 1 + 100 k samples with k as large as the cap allows.
  EXPECT_EQ(path.Samples().size(), 1 + (kMaxCurveSamples - 1) / 100 * 100);
  EXPECT_NEAR(path.GetLength(), (kMaxCurveSamples - 1) / 100 * 10.0f, 10);  // a million float sums

  QXI_SmartCubicSpline spline;
  for (int i = 0; i < kNodes; ++i)
    spline.nodes.Value().push_back(DS_SafePtr<QXI_CornerBSplinePnt>::Create(D3DXVECTOR3(i * 1.0f, 0, 0)));
  spline.sampleCount = 100;
  spline.Rebuild();
  EXPECT_LE(spline.Samples().size(), kMaxCurveSamples);
  // The cubic spline stays within the cap and also stops on whole groups of 100.
  EXPECT_EQ((spline.Samples().size() - 1) % 100, 0u);
}

TEST(SampleCapTest, ASegmentCountBelowOneSamplesOnce) {
  SplinePath path;
  AddPoints(path, {{0, 0, 0}, {10, 0, 0}});
  // A per-segment count of 0 acts as 1: two points give just their two samples.
  path.perSegment = 0;
  path.Rebuild();
  EXPECT_EQ(path.Samples().size(), 2u);
}

}  // namespace
