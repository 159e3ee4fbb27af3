/*
 * Checks each 2D shape class against a stored record: StoredShapes pairs a writer built from the
 * shape_fixtures helpers with checks on the shape ReadByClassName returns. A sentinel int read
 * after each shape shows that its record consumed exactly its own bytes. Saving, and saving a
 * clone, must reproduce the written bytes. Further tests cover oversized node counts, a wrong
 * shape where a stripe's curve belongs, empty stripe parts, an unknown graph tag, and
 * CreateByName, which looks classes up by tag; the spiral's tag and type name differ.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/graphs/keyed_graphs.h"
#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "geometry/shapes/curve_shapes.h"
#include "geometry/shapes/spiral.h"
#include "geometry/shapes/stripe.h"
#include "shape_fixtures.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

using namespace shape_fixtures;

class ShapesArchiveTest : public BothModesTest {
 protected:
  void SetUp() override { RegisterGeometryClasses(); }
};
INSTANTIATE_BOTH_MODES(ShapesArchiveTest);

// typeName is the name GetTypeName must report, not the tag; for the spiral the two differ.
struct StoredShape {
  const char* typeName;
  std::function<void(ArchiveWriter&)> write;
  std::function<void(QXI_VGeom2D&)> check;
};

// Writes the polyline tag, then the node list: count, node records, a version 2 curve block and
// the base block.
ArchiveWriter& PolylineBlock(ArchiveWriter& w, const std::vector<D3DXVECTOR3>& nodes) {
  return NodeList(w.Block(L"QXI_VGeom2D_Polyline", 1), nodes);
}

const std::vector<StoredShape>& StoredShapes() {
  static const std::vector<StoredShape> shapes = {
      {"QXI_VGeom2D_Polyline",
       [](ArchiveWriter& w) {
         PolylineBlock(w, {{0, 0, 0}, {60, 0, 0}, {60, 40, 0}});
       },
       [](QXI_VGeom2D& s) {
         auto& line = dynamic_cast<QXI_VGeom2D_Polyline&>(s);
         // The two chords are 60 and 40 long.
         EXPECT_FLOAT_EQ(line.GetLength(), 100);
         ExpectNear(line.GetNode(2)->Value(), D3DXVECTOR3(60, 40, 0));
         EXPECT_EQ(line.GetNode(3), nullptr);
       }},
      {"QXI_VGeom2D_LineSegment",
       [](ArchiveWriter& w) {
         // A line segment record is its own tag followed by a whole polyline record.
         PolylineBlock(w.Block(L"QXI_VGeom2D_LineSegment", 1), {{0, 0, 0}, {100, 0, 0}});
       },
       [](QXI_VGeom2D& s) {
         // Rebuilt before the reader returns.
         EXPECT_FLOAT_EQ(dynamic_cast<QXI_VGeom2D_Curve&>(s).GetLength(), 100);
         ExpectNear(s.GetCentre(), D3DXVECTOR3(50, 0, 0));
       }},
      {"QXI_VGeom2D_CubicSpline",
       [](ArchiveWriter& w) {
         NodeList(w.Block(L"QXI_VGeom2D_CubicSpline", 1), {{0, 0, 0}, {50, 50, 0}, {100, 0, 0}});
       },
       [](QXI_VGeom2D& s) {
         auto& spline = dynamic_cast<QXI_VGeom2D_CubicSpline&>(s);
         // Three nodes at 20 samples each plus one, counted per node: 61.
         EXPECT_EQ(spline.Curve().Samples().size(), 3u * 20 + 1);
         ExpectNear(spline.Curve().Samples().back().position, D3DXVECTOR3(100, 0, 0));
       }},
      {"QXI_VGeom2D_BSpline",
       [](ArchiveWriter& w) {
         // The B-spline writes its two node records itself, with handles, instead of using
         // NodeList; one segment at 20 samples plus one gives 21.
         w.Block(L"QXI_VGeom2D_BSpline", 1).UInt(2);
         NodeRecord(w, {0, 0, 0}, {10, 20, 0}, {0, 0, 0});
         NodeRecord(w, {100, 0, 0}, {0, 0, 0}, {-10, 20, 0});
         ShapeBaseBlock(w.Block(L"QXI_VGeom2D_Curve", 2));
       },
       [](QXI_VGeom2D& s) {
         auto& spline = dynamic_cast<QXI_VGeom2D_BSpline&>(s);
         ExpectNear(spline.NodeCurve().GetPoint(0)->outHandle.Value(), D3DXVECTOR3(10, 20, 0));
         EXPECT_EQ(spline.Curve().Samples().size(), 21u);
       }},
      {"QXI_VGeom2D_Stripe",
       [](ArchiveWriter& w) {
         PolylineBlock(w.Block(L"QXI_VGeom2D_Stripe", 1), {{0, 0, 0}, {100, 0, 0}});
         w.Block(L"QXI_VGraph_Const", 1).Block(L"QXI_VGraph", 1);
         // After the curve and graph come width base 40 and spread 50, which ScaledValue gives as
         // 0.5.
         ShapeBaseBlock(w.UInt(40).UInt(50));
       },
       [](QXI_VGeom2D& s) {
         auto& stripe = dynamic_cast<QXI_VGeom2D_Stripe&>(s);
         ASSERT_TRUE(stripe.curve.Value());
         EXPECT_EQ(stripe.width.base.Value(), 40u);
         EXPECT_FLOAT_EQ(stripe.width.spread.ScaledValue(), 0.5f);
         // Half the band, 40 x 0.5 x 0.5, above the curve (y down).
         D3DXVECTOR3 p;
         // Halfway along the 100-long curve puts x at 50.
         EXPECT_TRUE(stripe.PointAt(0.5f, 1, p, nullptr));
         ExpectNear(p, D3DXVECTOR3(50, -10, 0));
       }},
      {"QXI_VGeom2D_Rect",
       [](ArchiveWriter& w) { FigureBlock(w.Block(L"QXI_VGeom2D_Rect", 1).UInt(100).UInt(50), 1, 2, 3); },
       [](QXI_VGeom2D& s) {
         auto& rect = dynamic_cast<QXI_VGeom2D_Rect&>(s);
         EXPECT_EQ(rect.width.Value(), 100u);
         EXPECT_EQ(rect.height.Value(), 50u);
         ExpectNear(rect.GetCentre(), D3DXVECTOR3(1, 2, 3));
       }},
      {"QXI_VGeom2D_Sector",
       [](ArchiveWriter& w) {
         // Direction 90 and spread 45 come back as pi/2 and pi/4 radians, so both are stored in
         // degrees.
         FigureBlock(w.Block(L"QXI_VGeom2D_Sector", 1).UInt(80).UInt(20).UInt(90).UInt(45), 0, 0, 0);
       },
       [](QXI_VGeom2D& s) {
         auto& sector = dynamic_cast<QXI_VGeom2D_Sector&>(s);
         EXPECT_EQ(sector.outerRadius.Value(), 80u);
         EXPECT_EQ(sector.innerRadius.Value(), 20u);
         EXPECT_NEAR(sector.direction.Radians(), 1.5707964f, 1e-6f);
         EXPECT_NEAR(sector.spread.ScaledValue(), 0.7853982f, 1e-6f);
       }},
      {"QXI_VGeom2D_Speral",
       [](ArchiveWriter& w) {
         // Written under the tag QXI_VGeom2D_Spiral, while the check expects the type name
         // QXI_VGeom2D_Speral.
         w.Block(L"QXI_VGeom2D_Spiral", 1).UInt(250);
         // After the radius: an Int, rotation 30, arm width 60, arm count 5, an Int that gives
         // TurnSign 1, and twist 200, which ScaledValue multiplies by 6.2831855e-6.
         w.Int(1).UInt(30).UInt(60).UInt(5).Int(1).UInt(200);
         FigureBlock(w, 4, 5, 0);
       },
       [](QXI_VGeom2D& s) {
         auto& spiral = dynamic_cast<QXI_VGeom2D_Spiral&>(s);
         EXPECT_EQ(spiral.radius.Value(), 250u);
         EXPECT_EQ(spiral.arms.rotation.Value(), 30u);
         EXPECT_EQ(spiral.arms.armWidth.Value(), 60u);
         EXPECT_EQ(spiral.arms.armCount.Value(), 5u);
         EXPECT_FLOAT_EQ(spiral.arms.TurnSign(), 1);
         EXPECT_FLOAT_EQ(spiral.arms.twist.ScaledValue(), 200 * 6.2831855e-6f);
       }},
      {"QXI_VGeom2D_Sphere",
       [](ArchiveWriter& w) { FigureBlock(w.Block(L"QXI_VGeom2D_Sphere", 1).UInt(75), 0, 0, 9); },
       [](QXI_VGeom2D& s) {
         // Radius 75 comes first, and the figure position (0,0,9) becomes the centre.
         EXPECT_EQ(dynamic_cast<QXI_VGeom2D_Sphere&>(s).radius.Value(), 75u);
         ExpectNear(s.GetCentre(), D3DXVECTOR3(0, 0, 9));
       }},
  };
  return shapes;
}

// Each block consumes exactly its own bytes: the value after it reads back intact.
TEST_P(ShapesArchiveTest, ReadsEveryShapeClassByTag) {
  for (const StoredShape& stored : StoredShapes()) {
    SCOPED_TRACE(stored.typeName);
    ArchiveWriter w;
    stored.write(w);
    w.Int(kSentinel);
    auto& a = Open(w);
    std::unique_ptr<QXI_VGeom2D> shape = QXI_VGeom2D::ReadByClassName(a.archive());
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->GetTypeName(), stored.typeName);
    stored.check(*shape);
  }
}

TEST(ShapesSaveTest, SaveWritesWhatTheReaderReads) {
  RegisterGeometryClasses();
  for (const StoredShape& stored : StoredShapes()) {
    SCOPED_TRACE(stored.typeName);
    ArchiveWriter w;
    stored.write(w);
    // This plain TEST registers classes itself and reads from memory only.
    TestArchive a(w.bytes(), SourceMode::Memory);
    std::unique_ptr<QXI_VGeom2D> shape = QXI_VGeom2D::ReadByClassName(a.archive());
    ASSERT_NE(shape, nullptr);
    // Equal bytes mean the save writes every block, version and value in the order the reader
    // takes them.
    EXPECT_EQ(SavedBytes(*shape), w.bytes());
    // A clone stores the same.
    EXPECT_EQ(SavedBytes(*shape->Clone()), w.bytes());
  }
}

TEST_P(ShapesArchiveTest, HostileNodeCountsFinishAtOnce) {
  for (const wchar_t* tag : {L"QXI_VGeom2D_Polyline", L"QXI_VGeom2D_CubicSpline", L"QXI_VGeom2D_BSpline"}) {
    ArchiveWriter w;
    // A count of 0xFFFFFFFF followed by one node: each of the three node-defined classes must end
    // the stream, keep no node and report length 0.
    w.Block(tag, 1).UInt(0xFFFFFFFFu);
    NodeRecord(w, {1, 2, 0});
    auto& a = Open(w);
    std::unique_ptr<QXI_VGeom2D> shape = QXI_VGeom2D::ReadByClassName(a.archive());
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(a.stream().Ended());
    auto& curve = dynamic_cast<QXI_VGeom2D_NodeDefined&>(*shape);
    EXPECT_EQ(curve.GetNode(0), nullptr);
    EXPECT_FLOAT_EQ(curve.GetLength(), 0);
  }
}

TEST_P(ShapesArchiveTest, StripeWithoutACurveShapeAnswersSafely) {
  // A rectangle where the curve belongs: read whole, but it is no curve shape.
  ArchiveWriter w;
  // The rectangle is read whole in the curve slot, so the graph and width that follow still line
  // up.
  FigureBlock(w.Block(L"QXI_VGeom2D_Stripe", 1).Block(L"QXI_VGeom2D_Rect", 1).UInt(10).UInt(10), 0, 0, 0);
  w.Block(L"QXI_VGraph_Const", 1).Block(L"QXI_VGraph", 1);
  ShapeBaseBlock(w.UInt(40).UInt(0)).Int(kSentinel);
  auto& a = Open(w);
  std::unique_ptr<QXI_VGeom2D> shape = QXI_VGeom2D::ReadByClassName(a.archive());
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, kSentinel);
  auto& stripe = dynamic_cast<QXI_VGeom2D_Stripe&>(*shape);
  // The curve slot stays empty because the rectangle is not a curve shape.
  EXPECT_FALSE(stripe.curve.Value());
  D3DXVECTOR3 p(7, 7, 7), d(7, 7, 7);
  // Without a curve, PointAt and RandomPoint return false, NormalAt still gives finite values and
  // the centre is the origin.
  EXPECT_FALSE(stripe.PointAt(0.5f, 0.5f, p, &d));
  EXPECT_FALSE(stripe.RandomPoint(p));
  EXPECT_TRUE(IsFinite(stripe.NormalAt(p)));
  ExpectNear(stripe.GetCentre(), D3DXVECTOR3(0, 0, 0));
}

// A stripe whose curve or graph is empty saves a blank default in its place (a polyline
// without nodes, a constant graph), so the block it saves reads back whole.
TEST(ShapesSaveTest, EmptyCurvesAndGraphsSaveABlankDefault) {
  RegisterGeometryClasses();
  QXI_VGeom2D_Stripe stripe;
  // Both parts are set to empty pointers before saving.
  stripe.curve.Set(DS_SafePtr<QXI_VGeom2D_Curve>());
  stripe.width.graph.SetGraph(DS_SafePtr<QXI_VGraph>());
  stripe.width.base.Set(40);
  std::vector<uint8_t> bytes = SavedBytes(stripe);
  ArchiveWriter sentinel;
  sentinel.Int(kSentinel);
  // A sentinel appended to the saved bytes checks that the reader stops at the end of the stripe.
  bytes.insert(bytes.end(), sentinel.bytes().begin(), sentinel.bytes().end());
  TestArchive a(bytes, SourceMode::Memory);
  std::unique_ptr<QXI_VGeom2D> shape = QXI_VGeom2D::ReadByClassName(a.archive());
  int read = 0;
  a.stream().ReadInt(read);
  EXPECT_EQ(read, kSentinel);
  auto* back = dynamic_cast<QXI_VGeom2D_Stripe*>(shape.get());
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->curve.Value());
  EXPECT_STREQ(back->curve.Value()->GetTypeName(), "QXI_VGeom2D_Polyline");
  // The empty curve comes back as a polyline without nodes, so its length is 0.
  EXPECT_FLOAT_EQ(back->curve.Value()->GetLength(), 0);
  ASSERT_TRUE(back->width.graph.Value());
  EXPECT_STREQ(back->width.graph.Value()->GetTypeName(), "QXI_VGraph_Const");
  EXPECT_EQ(back->width.base.Value(), 40u);
}

TEST_P(ShapesArchiveTest, StripeWithAnUnknownGraphKeepsItsGraph) {
  ArchiveWriter w;
  PolylineBlock(w.Block(L"QXI_VGeom2D_Stripe", 1), {{0, 0, 0}, {100, 0, 0}});
  // An unknown graph tag where the graph belongs, then width 40; reading the graph ends the
  // stream, so the 40 is never read.
  w.Block(L"QXI_VGraph_Cubic", 1).UInt(40);
  auto& a = Open(w);
  std::unique_ptr<QXI_VGeom2D> shape = QXI_VGeom2D::ReadByClassName(a.archive());
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(a.stream().Ended());
  auto& stripe = dynamic_cast<QXI_VGeom2D_Stripe&>(*shape);
  ASSERT_TRUE(stripe.width.graph.Value());
  // The stripe still holds a constant graph in the graph's place.
  EXPECT_STREQ(stripe.width.graph.Value()->GetTypeName(), "QXI_VGraph_Const");
  EXPECT_EQ(stripe.width.base.Value(), 0u);  // the stream ended before it
}

TEST(ShapesCreateTest, CreateByNameFindsTagsNotTypeNames) {
  RegisterGeometryClasses();
  // Lookups by the type name QXI_VGeom2D_Speral, the base name and an empty string find nothing.
  EXPECT_EQ(QXI_VGeom2D::CreateByName("QXI_VGeom2D_Speral"), nullptr);
  EXPECT_EQ(QXI_VGeom2D::CreateByName("QXI_VGeom2D"), nullptr);
  EXPECT_EQ(QXI_VGeom2D::CreateByName(""), nullptr);
  auto spiral = QXI_VGeom2D::CreateByName("QXI_VGeom2D_Spiral");
  ASSERT_NE(spiral, nullptr);
  // The spiral tag creates a shape whose type name is QXI_VGeom2D_Speral.
  EXPECT_STREQ(spiral->GetTypeName(), "QXI_VGeom2D_Speral");
  // A byte past ASCII is widened as it is, and finds nothing.
  EXPECT_EQ(QXI_VGeom2D::CreateByName("QXI_VGeom2D_Rect\xE9"), nullptr);
  // For these classes the tag and the type name are the same string.
  for (const char* name :
       {"QXI_VGeom2D_Polyline", "QXI_VGeom2D_LineSegment", "QXI_VGeom2D_CubicSpline", "QXI_VGeom2D_BSpline",
        "QXI_VGeom2D_Stripe", "QXI_VGeom2D_Rect", "QXI_VGeom2D_Sector", "QXI_VGeom2D_Sphere"}) {
    auto shape = QXI_VGeom2D::CreateByName(name);
    ASSERT_NE(shape, nullptr) << name;
    EXPECT_STREQ(shape->GetTypeName(), name);
  }
}

}  // namespace
