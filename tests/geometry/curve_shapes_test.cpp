/*
 * Tests the curve shapes (line segment, polyline, cubic spline, B-spline) and the stripe, a band
 * laid around a curve shape. Each test builds a shape through SetLine, AddNode or CreateCurveCopy.
 * It then checks sampling (PointAt, NormalAt, GetLength, GetCentre, RandomPoint, GetBounds), how
 * nodes and their handles are carried over, and that clones sample on their own even when they
 * share node objects. The fixture registers the geometry classes before every test, because
 * CreateCurveCopy and the stripe's default curve go by type name. Helpers from shape_fixtures
 * predict random draws and compare vectors within a tolerance.
 */
#include "geometry/shapes/curve_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/graphs/keyed_graphs.h"
#include "geometry/registration.h"
#include "geometry/shapes/stripe.h"
#include "shape_fixtures.h"

namespace {

using namespace shape_fixtures;

class CurveShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGeometryClasses(); }
};

// Appends each position through the shape's own AddNode, in the given order, so each shape's rule
// for taking nodes applies; a line segment takes none this way.
void AddCorners(QXI_VGeom2D_NodeDefined& shape, const std::vector<D3DXVECTOR3>& positions) {
  for (const D3DXVECTOR3& p : positions) shape.AddNode(DX_SmartPnt(p));
}

// ---------------------------------------------------------------------------------------
// Sampling

TEST_F(CurveShapesTest, LineSegmentFromSetLine) {
  QXI_VGeom2D_LineSegment segment;
  EXPECT_TRUE(segment.SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0)));
  EXPECT_FLOAT_EQ(segment.GetLength(), 100);
  ExpectNear(segment.GetCentre(), D3DXVECTOR3(50, 0, 0));
  // The probes are both ends, an inner point and points off the segment on either side; the normal
  // is the same (0, -1, 0) for each of them.
  for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(30, 0, 0), D3DXVECTOR3(100, 0, 0),
                               D3DXVECTOR3(70, 25, 0), D3DXVECTOR3(-40, -10, 0)}) {
    const D3DXVECTOR3 n = segment.NormalAt(p);
    ExpectNear(n, D3DXVECTOR3(0, -1, 0));
    // ExpectNear cannot tell -0 from +0, so the sign bit is checked on its own: the normal's z
    // must be a negative zero.
    EXPECT_TRUE(std::signbit(n.z));
  }
  D3DXVECTOR3 p, d;
  // u = 0.25 on a 100-unit segment lands 25 along it.
  EXPECT_TRUE(segment.PointAt(0.25f, 0.9f, p, &d));  // v is not used
  ExpectNear(p, D3DXVECTOR3(25, 0, 0));
  ExpectNear(d, D3DXVECTOR3(100, 0, 0));  // the tracker's unnormalised segment
  // A u past 1 is refused rather than extrapolated.
  EXPECT_FALSE(segment.PointAt(1.5f, 0, p, nullptr));
}

// Two legs of 100 make a 200-unit polyline; the shape makes two draws and the second picks the
// distance along it.
TEST_F(CurveShapesTest, RandomPointTakesTheSecondDrawAlongTheCurve) {
  QXI_VGeom2D_Polyline line;
  AddCorners(line, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  const std::vector<float> draws = MirrorDraws(17, 2);
  D3DXVECTOR3 p;
  EXPECT_TRUE(line.RandomPoint(p));
  // For example, a second draw of 0.7 gives 140, which is past the corner at 100, so the expected
  // point is (100, 40, 0).
  const float along = draws[1] * 200;
  ExpectNear(p, along <= 100 ? D3DXVECTOR3(along, 0, 0) : D3DXVECTOR3(100, along - 100, 0));
  EXPECT_EQ(DrawsMadeSince(17), 2);
}

// With no nodes, PointAt fails yet leaves p finite, the normal falls back to (0, -1, 0) and the
// length is 0.
TEST_F(CurveShapesTest, EmptyCurveShapesAnswerWithoutNaN) {
  QXI_VGeom2D_Polyline line;
  QXI_VGeom2D_CubicSpline cubic;
  QXI_VGeom2D_BSpline bspline;
  for (QXI_VGeom2D_Curve* shape : std::initializer_list<QXI_VGeom2D_Curve*>{&line, &cubic, &bspline}) {
    D3DXVECTOR3 p(1, 1, 1);
    EXPECT_FALSE(shape->PointAt(0.5f, 0.5f, p, nullptr));
    EXPECT_TRUE(IsFinite(p));
    EXPECT_TRUE(IsFinite(shape->GetCentre()));
    ExpectNear(shape->NormalAt(D3DXVECTOR3(3, 4, 0)), D3DXVECTOR3(0, -1, 0));
    EXPECT_FLOAT_EQ(shape->GetLength(), 0);
  }
}

TEST_F(CurveShapesTest, Bounds) {
  QXI_VGeom2D_Polyline line;
  // Both outputs are preset so the check after a failed call can see that low was left as it was.
  D3DXVECTOR3 low(-1, -1, -1), high(-1, -1, -1);
  EXPECT_FALSE(line.GetBounds(low, high));  // no nodes
  ExpectNear(low, D3DXVECTOR3(-1, -1, -1));
  AddCorners(line, {{5, 6, 7}});
  EXPECT_TRUE(line.GetBounds(low, high));
  ExpectNear(low, D3DXVECTOR3(5, 6, 7));
  ExpectNear(high, D3DXVECTOR3(5, 6, 7));
  AddCorners(line, {{-5, 20, 1}, {10, -3, 9}});
  EXPECT_TRUE(line.GetBounds(low, high));
  // x and y span all three nodes, but z for both low and high is the first node's 7, not the range
  // 1 to 9.
  ExpectNear(low, D3DXVECTOR3(-5, -3, 7));  // depth of the first node
  ExpectNear(high, D3DXVECTOR3(10, 20, 7));

  QXI_VGeom2D_CubicSpline cubic;
  AddCorners(cubic, {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}});
  // Spline shapes report no bounds even when they have nodes.
  EXPECT_FALSE(cubic.GetBounds(low, high));
  QXI_VGeom2D_BSpline bspline;
  EXPECT_TRUE(bspline.SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 0)));
  EXPECT_FALSE(bspline.GetBounds(low, high));
}

// ---------------------------------------------------------------------------------------
// Nodes: appended as they are, never through the curve's insert rule

TEST_F(CurveShapesTest, SetLineGivesExactHandles) {
  QXI_VGeom2D_BSpline bspline;
  EXPECT_TRUE(bspline.SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 50, 0)));
  ASSERT_EQ(bspline.NodeCurve().GetPointCount(), 2);
  // SetLine puts each inner handle at 0.3 of the chord, so (100, 50) gives (30, 15) out of the
  // start and (-30, -15) into the end; the outer handles stay zero.
  ExpectNear(bspline.NodeCurve().GetPoint(0)->outHandle.Value(), D3DXVECTOR3(30, 15, 0), 1e-5f);
  ExpectNear(bspline.NodeCurve().GetPoint(0)->inHandle.Value(), D3DXVECTOR3(0, 0, 0), 0);
  ExpectNear(bspline.NodeCurve().GetPoint(1)->inHandle.Value(), D3DXVECTOR3(-30, -15, 0), 1e-5f);
  ExpectNear(bspline.NodeCurve().GetPoint(1)->outHandle.Value(), D3DXVECTOR3(0, 0, 0), 0);
  // One segment sampled 20 times gives 20 + 1 samples.
  EXPECT_EQ(bspline.Curve().Samples().size(), 21u);
  // With both handles on the chord the curve stays straight, so its length is the chord,
  // sqrt(12500), about 111.8.
  EXPECT_NEAR(bspline.GetLength(), std::sqrt(100.0f * 100 + 50 * 50), 1e-2f);

  QXI_VGeom2D_CubicSpline cubic;
  // A cubic spline refuses SetLine and adds no node.
  EXPECT_FALSE(cubic.SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)));
  EXPECT_EQ(cubic.GetNode(0), nullptr);

  // A line segment takes its nodes through SetLine, but not through AddNode.
  QXI_VGeom2D_LineSegment segment;
  segment.AddNode(DX_SmartPnt(D3DXVECTOR3(1, 1, 0)));
  EXPECT_EQ(segment.GetNode(0), nullptr);
}

TEST_F(CurveShapesTest, AddNodeKeepsHandlesAndRebuilds) {
  DX_BSplinePnt first(D3DXVECTOR3(0, 0, 0));
  first.outHandle.Value() = D3DXVECTOR3(5, 5, 0);
  DX_BSplinePnt second(D3DXVECTOR3(100, 0, 0));
  second.inHandle.Value() = D3DXVECTOR3(-5, 5, 0);

  QXI_VGeom2D_BSpline bspline;
  bspline.AddNode(first);
  bspline.AddNode(second);
  const DX_BSplinePnt* added = bspline.NodeCurve().GetPoint(0);
  // AddNode keeps the point as given: handles are neither reset nor recomputed.
  ExpectNear(added->outHandle.Value(), D3DXVECTOR3(5, 5, 0), 0);
  ExpectNear(bspline.NodeCurve().GetPoint(1)->inHandle.Value(), D3DXVECTOR3(-5, 5, 0), 0);
  EXPECT_EQ(added->Shared(), first.Shared());  // the copy shares the point's holder
  EXPECT_NE(added, &first);
  // Handles that leave the chord can only lengthen the curve beyond the 100 between the ends.
  EXPECT_GT(bspline.GetLength(), 99);

  QXI_VGeom2D_Polyline line;
  line.AddNode(first);
  line.AddNode(second);
  // The polyline stores its nodes as corner points. It keeps the handles, yet its length is
  // exactly the straight 100, so those handles do not bend it.
  EXPECT_NE(dynamic_cast<QXI_CornerBSplinePnt*>(line.GetNode(0)), nullptr);
  ExpectNear(line.NodeCurve().GetPoint(0)->outHandle.Value(), D3DXVECTOR3(5, 5, 0), 0);
  EXPECT_FLOAT_EQ(line.GetLength(), 100);
}

TEST_F(CurveShapesTest, CreateCurveCopyCarriesTheNodes) {
  QXI_VGeom2D_Polyline line;
  AddCorners(line, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});

  // The copy is created by type name, which needs the registration done in SetUp.
  DS_SafePtr<QXI_VGeom2D_Curve> spline = line.CreateCurveCopy("QXI_VGeom2D_BSpline");
  auto* bspline = dynamic_cast<QXI_VGeom2D_BSpline*>(spline.Get());
  ASSERT_NE(bspline, nullptr);
  ASSERT_EQ(bspline->NodeCurve().GetPointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    ExpectNear(bspline->GetNode(i)->Value(), line.GetNode(i)->Value(), 0);
    // The polyline's corners carry zero handles, and the copy keeps them at zero, so its legs stay
    // straight.
    ExpectNear(bspline->NodeCurve().GetPoint(i)->outHandle.Value(), D3DXVECTOR3(0, 0, 0), 0);
    ExpectNear(bspline->NodeCurve().GetPoint(i)->inHandle.Value(), D3DXVECTOR3(0, 0, 0), 0);
  }
  // Two segments sampled 20 times each gives 41 samples, and the length stays 200.
  EXPECT_EQ(bspline->Curve().Samples().size(), 41u);  // rebuilt
  EXPECT_NEAR(bspline->GetLength(), 200, 1e-2f);

  auto cubic = line.CreateCurveCopy("QXI_VGeom2D_CubicSpline");
  ASSERT_TRUE(cubic);
  // From the same three nodes the cubic spline samples three segments of 20, against the
  // B-spline's two.
  EXPECT_EQ(cubic->Curve().Samples().size(), 3u * 20 + 1);

  // A line segment takes no nodes this way; names that are no curve shape give nothing.
  auto segment = line.CreateCurveCopy("QXI_VGeom2D_LineSegment");
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->Curve().GetPointCount(), 0);
  // Names of other registered shapes, and names of no shape at all, both give an empty pointer.
  EXPECT_FALSE(line.CreateCurveCopy("QXI_VGeom2D_Rect"));
  EXPECT_FALSE(line.CreateCurveCopy("QXI_VGeom2D_Speral"));
  EXPECT_FALSE(line.CreateCurveCopy("QXI_VGeom2D_Stripe"));
}

TEST_F(CurveShapesTest, ClonesShareNodesButSampleOnTheirOwn) {
  QXI_VGeom2D_LineSegment segment;
  segment.SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0));
  // The reference count of the first shared node is taken before cloning, so the rise that cloning
  // causes can be seen.
  const int32_t before = segment.NodeCurve().nodes.Value()[0].RefCount();
  std::unique_ptr<QXI_VGeom2D> clone = segment.Clone();
  auto* copy = dynamic_cast<QXI_VGeom2D_LineSegment*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNode(0), segment.GetNode(0));
  EXPECT_GT(segment.NodeCurve().nodes.Value()[0].RefCount(), before);
  // For a line segment, Curve and NodeCurve are the same object; the clone has one of its own.
  EXPECT_EQ(&copy->Curve(), &copy->NodeCurve());  // its own curve, not the source's

  segment.SetLine(D3DXVECTOR3(100, 0, 0), D3DXVECTOR3(100, 50, 0));
  EXPECT_FLOAT_EQ(segment.GetLength(), 150);
  // Moving the source leaves the clone at its old length of 100, because its samples are its own.
  EXPECT_FLOAT_EQ(copy->GetLength(), 100);

  // Each node-defined curve type is cloned the same way; the loop takes ownership of every
  // allocation at once through unique_ptr.
  for (QXI_VGeom2D_NodeDefined* shape : std::initializer_list<QXI_VGeom2D_NodeDefined*>{
           new QXI_VGeom2D_Polyline, new QXI_VGeom2D_CubicSpline, new QXI_VGeom2D_BSpline}) {
    std::unique_ptr<QXI_VGeom2D> owned(shape);
    AddCorners(*shape, {{0, 0, 0}, {50, 50, 0}, {100, 0, 0}});
    std::unique_ptr<QXI_VGeom2D> twin = shape->Clone();
    EXPECT_STREQ(twin->GetTypeName(), shape->GetTypeName());
    auto& curveTwin = dynamic_cast<QXI_VGeom2D_NodeDefined&>(*twin);
    // The twin has a separate curve object, yet it reports the same length, so its samples were
    // built from the same nodes.
    EXPECT_NE(&curveTwin.Curve(), &shape->Curve());
    EXPECT_FLOAT_EQ(curveTwin.GetLength(), shape->GetLength());
  }
}

// ---------------------------------------------------------------------------------------
// Stripe

class StripeTest : public CurveShapesTest {
 protected:
  // The base SetUp runs first so the classes are registered; every stripe test then starts on a
  // straight 100-unit curve along x.
  void SetUp() override {
    CurveShapesTest::SetUp();
    ASSERT_TRUE(stripe.curve.Value());
    stripe.curve.Value()->SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0));
  }
  QXI_VGeom2D_Stripe stripe;
};

TEST_F(StripeTest, StartsAsAPolylineOfNoWidth) {
  QXI_VGeom2D_Stripe fresh;
  ASSERT_TRUE(fresh.curve.Value());
  // A stripe created with no setup has a polyline curve, a constant width graph and a base width
  // of 0.
  EXPECT_STREQ(fresh.curve.Value()->GetTypeName(), "QXI_VGeom2D_Polyline");
  EXPECT_STREQ(fresh.width.graph.Value()->GetTypeName(), "QXI_VGraph_Const");
  EXPECT_EQ(fresh.width.base.Value(), 0u);
}

TEST_F(StripeTest, PointsAcrossTheBand) {
  stripe.width.base.Set(40);
  stripe.width.spread.Set(50);  // factor 0.5: a band 20 wide
  struct Case {
    float u, v;
    D3DXVECTOR3 point, direction;
  };
  // Here v runs across the band from +10 at v = 0 to -10 at v = 1, with y pointing down on screen;
  // v = 0.5 lies on the curve.
  const Case cases[] = {
      {0.5f, 0.5f, {50, 0, 0}, {0, 1, 0}},      // on the curve
      {0.25f, 1.0f, {25, -10, 0}, {0, -1, 0}},  // above on screen, normal pointing up
      {0.25f, 0.0f, {25, 10, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 p, d;
    EXPECT_TRUE(stripe.PointAt(c.u, c.v, p, &d));
    ExpectNear(p, c.point);
    ExpectNear(d, c.direction);
  }
  ExpectNear(stripe.GetCentre(), D3DXVECTOR3(50, 0, 0));

  // The graph shapes the width along the curve: none at the start.
  auto line = std::make_unique<QXI_VGraph_Line>();
  line->SetKeys({{0, 0}, {1, 1}});
  stripe.width.graph.SetGraph(DS_SafePtr<QXI_VGraph>(line.release()));
  D3DXVECTOR3 p;
  stripe.PointAt(0, 1, p, nullptr);
  ExpectNear(p, D3DXVECTOR3(0, 0, 0));
  stripe.PointAt(1, 1, p, nullptr);
  ExpectNear(p, D3DXVECTOR3(100, -10, 0));
}

// With zero width, points on both sides get the default normal (0, -1, 0); once the band has
// width, the point below the curve gets (0, 1, 0).
TEST_F(StripeTest, NormalsFaceTheSideOnlyWhenTheBandHasWidth) {
  const D3DXVECTOR3 above(40, -5, 0), below(40, 5, 0);
  ExpectNear(stripe.NormalAt(above), D3DXVECTOR3(0, -1, 0));
  ExpectNear(stripe.NormalAt(below), D3DXVECTOR3(0, -1, 0));
  stripe.width.base.Set(10);
  ExpectNear(stripe.NormalAt(above), D3DXVECTOR3(0, -1, 0));
  ExpectNear(stripe.NormalAt(below), D3DXVECTOR3(0, 1, 0));
}

TEST_F(StripeTest, CloneHasItsOwnCurveShape) {
  stripe.width.base.Set(30);
  std::unique_ptr<QXI_VGeom2D> clone = stripe.Clone();
  auto& copy = dynamic_cast<QXI_VGeom2D_Stripe&>(*clone);
  ASSERT_TRUE(copy.curve.Value());
  // The clone holds a different curve object, not a second reference to the source's.
  EXPECT_NE(copy.curve.Value().Get(), stripe.curve.Value().Get());
  EXPECT_EQ(copy.width.base.Value(), 30u);
  stripe.curve.Value()->SetLine(D3DXVECTOR3(100, 0, 0), D3DXVECTOR3(200, 0, 0));
  // Moving the source's curve leaves the clone's curve at 100.
  EXPECT_FLOAT_EQ(copy.curve.Value()->GetLength(), 100);
  // The copy's graph still reaches the copy's graph parameter.
  EXPECT_EQ(copy.width.graph.Value(), stripe.width.graph.Value());
}

}  // namespace
