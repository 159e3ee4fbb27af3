/*
 * Tests the emitter figures (rectangle, sector and B-spline band) and QXI_CustomFigure, the
 * parameter that holds one of them. The sampling tests predict each random draw with MirrorDraws
 * and recompute the expected point and direction from it, so the order and number of draws a
 * figure makes are part of what is checked. The grid tests cover cell centres and row or column
 * counts that are zero or negative. The archive tests, run in both source modes, read each figure
 * by its stored class name, check that the read ends where the block ends, and save again to
 * compare bytes. The last test checks which controls hear of each figure change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/param_spies.h"
#include "geometry/figures/custom_figure.h"
#include "geometry/registration.h"
#include "shape_fixtures.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

using namespace shape_fixtures;

// Converts degrees to radians.
constexpr float kDegrees = 0.017453292f;

// ---------------------------------------------------------------------------------------
// Rectangle

TEST(FigureRectTest, RandomPointsCoverTheRectangleAroundTheOffset) {
  QXI_VFigure_Rect rect;
  rect.width.Set(100);
  rect.height.Set(50);
  const std::vector<float> draws = MirrorDraws(41, 2);
  // The start point is a base: the figure's point is added to it and z is kept.
  D3DXVECTOR3 p(10, 20, 30);
  rect.RandomPoint(p);
  // The first draw spans the width and the second the height, each centred, so x falls in [-50,
  // 50] and y in [-25, 25].
  ExpectNear(p, D3DXVECTOR3(10 + draws[0] * 100 - 50, 20 + draws[1] * 50 - 25, 30));
  for (int i = 0; i < 200; ++i) {
    D3DXVECTOR3 q(0, 0, 0);
    rect.RandomPoint(q);
    EXPECT_LE(std::fabs(q.x), 50);
    EXPECT_LE(std::fabs(q.y), 25);
  }
}

TEST(FigureRectTest, EmitPointDirectionRunsThroughTheStartPoint) {
  QXI_VFigure_Rect rect;
  rect.width.Set(100);
  rect.height.Set(50);
  rect.offset.Set(D3DXVECTOR3(5, 0, 0));
  const std::vector<float> draws = MirrorDraws(43, 2);
  // The emitted point is the start plus q, and the direction is q made unit length; for example,
  // draws of 0.5 and 0.5 give q = (5, 0, 0) and d = (1, 0, 0).
  D3DXVECTOR3 p(1000, 0, 0), d;
  rect.EmitPoint(p, d, false);
  const D3DXVECTOR3 q(5 + draws[0] * 100 - 50, draws[1] * 50 - 25, 0);
  ExpectNear(p, D3DXVECTOR3(1000, 0, 0) + q);
  ExpectNear(d, q / VectorLength(q));
  EXPECT_EQ(DrawsMadeSince(43), 2);

  // With a yaw, start point and direction turn about y together.
  const std::vector<float> yawDraws = MirrorDraws(47, 3);
  p = D3DXVECTOR3(0, 0, 0);
  rect.EmitPoint(p, d, true);
  const D3DXVECTOR3 flat(5 + yawDraws[0] * 100 - 50, yawDraws[1] * 50 - 25, 0);
  const float yaw = yawDraws[2] * 6.2831855f;
  const D3DXVECTOR3 turned(flat.x * std::cos(yaw), flat.y, -flat.x * std::sin(yaw));
  ExpectNear(p, turned);
  ExpectNear(d, turned / VectorLength(turned));
}

TEST(FigureRectTest, StartAtTheOriginTakesARandomDirection) {
  QXI_VFigure_Rect point;  // 0 x 0, no offset: every start point is the origin
  const std::vector<float> draws = MirrorDraws(53, 3);
  D3DXVECTOR3 p(1, 2, 3), d;
  point.EmitPoint(p, d, false);
  ExpectNear(p, D3DXVECTOR3(1, 2, 3));
  // The first two draws still happen, and the third picks an angle in degrees; y is negated
  // because it points down on screen.
  const float angle = draws[2] * 360 * kDegrees;
  ExpectNear(d, D3DXVECTOR3(std::cos(angle), -std::sin(angle), 0));
  EXPECT_NEAR(VectorLength(d), 1, 1e-5f);
}

TEST(FigureRectTest, GridPointsAreCellCentres) {
  QXI_VFigure_Rect rect;
  rect.width.Set(100);
  rect.height.Set(60);
  rect.offset.Set(D3DXVECTOR3(7, 8, 9));
  struct Case {
    int index, rows, columns;
    D3DXVECTOR3 point;
  };
  // A 100 x 60 rectangle split 2 x 2 gives 50 x 30 cells, with centres at ±25 and ±15 around the
  // offset; 3 rows of 1 column give cells 20 high, so index 2 sits 20 below the offset. Zero or
  // negative counts give the offset.
  const Case cases[] = {
      {0, 1, 1, {7, 8, 9}},  // one cell: the offset
      {0, 2, 2, {7 - 25, 8 - 15, 9}}, {3, 2, 2, {7 + 25, 8 + 15, 9}},
      {2, 3, 1, {7, 8 + 20, 9}},      {5, 0, 4, {7, 8, 9}},  // no rows
      {5, 4, 0, {7, 8, 9}},                                  // no columns
      {1, -2, -3, {7, 8, 9}},
  };
  for (const Case& c : cases) ExpectNear(rect.GridPoint(c.index, c.rows, c.columns), c.point);
}

// ---------------------------------------------------------------------------------------
// Sector

QXI_VFigure_Sector MakeSector(unsigned inner, unsigned outer, unsigned direction, unsigned spread) {
  // The direction goes to the sector parameter's own value, and the spread to its spread.
  QXI_VFigure_Sector sector;
  sector.innerRadius.Set(inner);
  sector.outerRadius.Set(outer);
  sector.sector.Set(direction);
  sector.sector.spread.Set(spread);
  return sector;
}

TEST(FigureSectorTest, EmitPointDrawsRadiusThenAngle) {
  QXI_VFigure_Sector sector = MakeSector(20, 100, 30, 40);
  sector.offset.Set(D3DXVECTOR3(1, 2, 0));
  const std::vector<float> draws = MirrorDraws(59, 2);
  D3DXVECTOR3 p(0, 0, 0), d;
  sector.EmitPoint(p, d, false);
  // k is the inner radius over the outer, 20 / 100.
  const float k = 0.2f;
  // Drawing the square of the radius spreads points evenly over the ring's area: a draw of 0 gives
  // 20 and a draw of 1 gives 100.
  const float rho = 100 * std::sqrt(draws[0] * (1 - k * k) + k * k);
  const float u = draws[1] * 80 - 40;
  // u spans ±40 and its half spans ±20 around the direction; a draw of 0.5 gives 330 degrees,
  // which is 30 degrees up on screen.
  const float theta = (360 - 30 - u / 2) * kDegrees;
  const D3DXVECTOR3 v(std::cos(theta), std::sin(theta), 0);
  ExpectNear(d, v);
  ExpectNear(p, D3DXVECTOR3(1, 2, 0) + v * rho);

  // A yaw is one more angle drawn the same way.
  const std::vector<float> yawDraws = MirrorDraws(61, 3);
  sector.EmitPoint(p, d, true);
  const float flatTheta = (360 - 30 - (yawDraws[1] * 80 - 40) / 2) * kDegrees;
  // The yaw uses the same angle formula on the third draw; cos(yaw) scales x and -sin(yaw) moves
  // it into z.
  const float yaw = (360 - 30 - (yawDraws[2] * 80 - 40) / 2) * kDegrees;
  ExpectNear(d, D3DXVECTOR3(std::cos(flatTheta) * std::cos(yaw), std::sin(flatTheta),
                            -std::cos(flatTheta) * std::sin(yaw)));
}

TEST(FigureSectorTest, EdgeCases) {
  // No spread: every direction is d (y down).
  QXI_VFigure_Sector ray = MakeSector(0, 50, 60, 0);
  // With zero spread every draw gives the same direction, so a plain seed is enough here.
  std::srand(67);
  for (int i = 0; i < 20; ++i) {
    D3DXVECTOR3 p(0, 0, 0), d;
    ray.EmitPoint(p, d, false);
    ExpectNear(d, D3DXVECTOR3(std::cos(60 * kDegrees), -std::sin(60 * kDegrees), 0));
  }
  // Equal radii: a circle.
  QXI_VFigure_Sector circle = MakeSector(80, 80, 0, 360);
  for (int i = 0; i < 20; ++i) {
    D3DXVECTOR3 p(0, 0, 0);
    circle.RandomPoint(p);
    EXPECT_NEAR(VectorLength(p), 80, 1e-3f);
  }
  // No outer radius: the offset, with only the angle drawn.
  QXI_VFigure_Sector dot = MakeSector(0, 0, 0, 90);
  // Zero draws are predicted, only so that the draws made afterwards can be counted: one, the
  // angle, and no radius is drawn.
  MirrorDraws(71, 0);
  D3DXVECTOR3 p(0, 0, 0), d;
  dot.EmitPoint(p, d, false);
  ExpectNear(p, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(DrawsMadeSince(71), 1);
}

TEST(FigureSectorTest, GridRowsRunInwards) {
  QXI_VFigure_Sector sector = MakeSector(20, 100, 90, 60);
  struct Case {
    int index, rows, columns;
    float radius, degrees;
  };
  // The ring from 20 to 100 in two rows gives rows 40 deep, with row 0 outside at a radius of 80
  // and row 1 at 40. A 60-degree spread in three columns gives centres at 70, 90 and 110 degrees,
  // so index 4 is row 1, column 1, at 90 degrees.
  const Case cases[] = {
      {0, 2, 3, 20 + 1.5f * 80 / 2, 20 * 0.5f + 90 - 30},  // row 0: the outer ring
      {4, 2, 3, 20 + 0.5f * 80 / 2, 20 * 1.5f + 90 - 30},
      {0, 1, 1, 60, 90},
  };
  for (const Case& c : cases) {
    const float phi = c.degrees * kDegrees;
    ExpectNear(sector.GridPoint(c.index, c.rows, c.columns),
               D3DXVECTOR3(std::cos(phi) * c.radius, -std::sin(phi) * c.radius, 0));
  }
  sector.offset.Set(D3DXVECTOR3(3, 3, 3));
  // Zero rows and columns give the offset.
  ExpectNear(sector.GridPoint(2, 0, 0), D3DXVECTOR3(3, 3, 3));
}

// ---------------------------------------------------------------------------------------
// B-spline band

TEST(FigureBSplineTest, EmitsAlongThePathWithinTheBand) {
  QXI_VFigure_BSpline band;
  band.offset.Set(D3DXVECTOR3(0, 1000, 0));
  band.halfWidth.Set(10);
  band.path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(0, 0, 0)), nullptr);
  band.path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(200, 0, 0)), nullptr);
  band.path.Rebuild();
  // The first draw picks the distance along the 200-unit path and the second picks the side, in
  // [-10, 10].
  const std::vector<float> draws = MirrorDraws(73, 2);
  D3DXVECTOR3 p(0, 0, 0), d;
  band.EmitPoint(p, d, true);  // no yaw here
  const float side = draws[1] * 20 - 10;
  // The side offset moves up the screen for a path going right.
  ExpectNear(p, D3DXVECTOR3(draws[0] * 200, 1000 - side, 0), 1e-2f);
  // The direction is the path's unit direction.
  ExpectNear(d, D3DXVECTOR3(1, 0, 0));
  EXPECT_EQ(DrawsMadeSince(73), 2);
}

TEST(FigureBSplineTest, WithoutPointsEmitsAtTheOffset) {
  QXI_VFigure_BSpline band;
  band.offset.Set(D3DXVECTOR3(4, 5, 6));
  D3DXVECTOR3 p(1, 1, 1), d(0, 0, 0);
  band.EmitPoint(p, d, false);
  // Without points the point is the start plus the offset, and the direction is (1, 0, 0).
  ExpectNear(p, D3DXVECTOR3(5, 6, 7));
  ExpectNear(d, D3DXVECTOR3(1, 0, 0));
  // Without points every grid point is the offset.
  ExpectNear(band.GridPoint(3, 2, 2), D3DXVECTOR3(4, 5, 6));
}

// ---------------------------------------------------------------------------------------
// Reading and saving

class FiguresArchiveTest : public BothModesTest {
 protected:
  // Registration lets ReadByClassName find each figure class by its stored tag.
  void SetUp() override { RegisterGeometryClasses(); }
};
INSTANTIATE_BOTH_MODES(FiguresArchiveTest);

// One stored figure: its class tag, the writer of its archive block, and the checks run on the
// figure read back.
struct StoredFigure {
  const char* typeName;
  std::function<void(ArchiveWriter&)> write;
  std::function<void(QXI_VFigure&)> check;
};

const std::vector<StoredFigure>& StoredFigures() {
  static const std::vector<StoredFigure> figures = {
      {"QXI_VFigure_Rect",
       [](ArchiveWriter& w) {
         // A version 1 block holding width 100 and height 40, followed by the offset block.
         FigureOffsetBlock(w.Block(L"QXI_VFigure_Rect", 1).UInt(100).UInt(40), 1, 2, 3);
       },
       [](QXI_VFigure& f) {
         auto& rect = dynamic_cast<QXI_VFigure_Rect&>(f);
         EXPECT_EQ(rect.width.Value(), 100u);
         EXPECT_EQ(rect.height.Value(), 40u);
         ExpectNear(rect.offset.Value(), D3DXVECTOR3(1, 2, 3));
       }},
      {"QXI_VFigure_Sector",
       [](ArchiveWriter& w) {
         // Inner radius 10, outer 90, direction 90 degrees and spread 30.
         FigureOffsetBlock(w.Block(L"QXI_VFigure_Sector", 1).UInt(10).UInt(90).UInt(90).UInt(30), 0, 0, 0);
       },
       [](QXI_VFigure& f) {
         auto& sector = dynamic_cast<QXI_VFigure_Sector&>(f);
         EXPECT_EQ(sector.innerRadius.Value(), 10u);
         EXPECT_EQ(sector.outerRadius.Value(), 90u);
         EXPECT_EQ(sector.sector.spread.Value(), 30u);
         // The direction's rotation follows the stored degrees.
         ExpectNear(D3DXVECTOR3(sector.sector.UnitX().x, sector.sector.UnitX().y, 0), D3DXVECTOR3(0, 1, 0),
                    1e-5f);
       }},
      {"QXI_VFigure_BSpline",
       [](ArchiveWriter& w) {
         // A point count of 2, then one record per node, then the offset.
         w.Block(L"QXI_VFigure_BSpline", 1).UInt(2);
         NodeRecord(w, {0, 0, 0});
         NodeRecord(w, {0, 100, 0});
         FigureOffsetBlock(w, 0, 0, 0);
       },
       [](QXI_VFigure& f) {
         auto& band = dynamic_cast<QXI_VFigure_BSpline&>(f);
         EXPECT_EQ(band.path.GetPointCount(), 2);
         EXPECT_NEAR(band.path.GetLength(), 100, 1e-3f);  // rebuilt
         // The half-width is not in the block, so it keeps its default of 0.
         EXPECT_EQ(band.halfWidth.Value(), 0u);
       }},
  };
  return figures;
}

TEST_P(FiguresArchiveTest, ReadsEveryFigureClassByTag) {
  for (const StoredFigure& stored : StoredFigures()) {
    SCOPED_TRACE(stored.typeName);
    ArchiveWriter w;
    stored.write(w);
    // The sentinel after the block shows that the figure read took exactly its own block and
    // nothing more.
    w.Int(kSentinel);
    auto& a = Open(w);
    std::unique_ptr<QXI_VFigure> figure = QXI_VFigure::ReadByClassName(a.archive());
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    ASSERT_NE(figure, nullptr);
    EXPECT_STREQ(figure->GetTypeName(), stored.typeName);
    stored.check(*figure);

    // Saved as read.
    const std::vector<uint8_t> block(w.bytes().begin(), w.bytes().end() - 4);
    TestArchive again(block, SourceMode::Memory);
    std::unique_ptr<QXI_VFigure> reread = QXI_VFigure::ReadByClassName(again.archive());
    ASSERT_NE(reread, nullptr);
    // Saving the figure read back must reproduce the block byte for byte.
    EXPECT_EQ(SavedBytes(*reread), block);
  }
}

TEST_P(FiguresArchiveTest, HostilePointCountFinishesAtOnce) {
  ArchiveWriter w;
  // The stored count is far larger than the one record that follows it.
  w.Block(L"QXI_VFigure_BSpline", 1).UInt(0x40000000u);
  NodeRecord(w, {1, 1, 0});
  auto& a = Open(w);
  std::unique_ptr<QXI_VFigure> figure = QXI_VFigure::ReadByClassName(a.archive());
  ASSERT_NE(figure, nullptr);
  EXPECT_TRUE(a.stream().Ended());
  // The read ends with the stream used up and the path holding no points, so the one node that was
  // read is not kept.
  EXPECT_EQ(dynamic_cast<QXI_VFigure_BSpline&>(*figure).path.GetPointCount(), 0);
}

// ---------------------------------------------------------------------------------------
// Figure parameter

TEST(CustomFigureTest, StartsAsARectangleAndSetsFigures) {
  RegisterGeometryClasses();
  std::vector<std::string> log;
  SpyControl editor("E", log), other("O", log);
  QXI_CustomFigure param;
  ASSERT_TRUE(param.Value());
  EXPECT_STREQ(param.Value()->GetTypeName(), "QXI_VFigure_Rect");
  // The base class name creates nothing.
  EXPECT_EQ(QXI_VFigure::CreateByName("QXI_VFigure"), nullptr);

  // Each spy adds its name to the log when it is notified, in the order the controls were added.
  param.AddControl(&editor);
  param.AddControl(&other);

  // The arguments are direction, spread and outer radius; the inner radius is set to 0.
  param.SetSectorFigure(90, 30, 200);
  auto* sector = dynamic_cast<QXI_VFigure_Sector*>(param.Value().Get());
  ASSERT_NE(sector, nullptr);
  EXPECT_EQ(sector->sector.Value(), 90u);
  EXPECT_EQ(sector->sector.spread.Value(), 30u);
  EXPECT_EQ(sector->outerRadius.Value(), 200u);
  EXPECT_EQ(sector->innerRadius.Value(), 0u);
  ExpectNear(D3DXVECTOR3(sector->sector.UnitX().x, sector->sector.UnitX().y, 0), D3DXVECTOR3(0, 1, 0), 1e-5f);

  param.SetRectFigure(30, 20);
  auto* rect = dynamic_cast<QXI_VFigure_Rect*>(param.Value().Get());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->width.Value(), 30u);
  EXPECT_EQ(rect->height.Value(), 20u);
  // Each of the two setters told both controls once, editor first.
  EXPECT_EQ(log, (std::vector<std::string>{"E", "O", "E", "O"}));

  // The same figure again changes nothing; the source is skipped.
  param.SetFigure(param.Value(), &editor);
  EXPECT_EQ(log.size(), 4u);
  // A new figure set from the editor notifies only the other control.
  param.SetFigure(DS_SafePtr<QXI_VFigure>(new QXI_VFigure_Rect), &editor);
  EXPECT_EQ(log.back(), "O");

  // A copy shares the figure and hears nothing of the original's controls.
  QXI_CustomFigure copy(param);
  EXPECT_EQ(copy.Value(), param.Value());
  copy.SetRectFigure(1, 1);
  EXPECT_EQ(log.size(), 5u);
}

}  // namespace
