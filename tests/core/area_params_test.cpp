/*
 * Tests point and area parameters: DX_SmartPnt's shared holder and visitor dispatch, MediaQuad's
 * corners and centred placement, and the archive records for quads and rectangles. The records
 * read straight into the values without notifying any control, and writing them back yields the
 * same bytes. SpyControl appends to a Log whenever it is notified, so an empty log shows that an
 * operation was silent.
 */
#include "core/params/area_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/params/smart_point.h"
#include "param_spies.h"
#include "record_bytes.h"
#include "support/test_archive.h"

namespace {

using Log = std::vector<std::string>;

// Records which visit method Accept chose and, for a plain point, which object it passed.
class CountingVisitor : public ControlPointVisitor {
 public:
  void VisitCorner(QXI_CornerBSplinePnt&) override { calls.push_back("corner"); }
  void VisitBSpline(DX_BSplinePnt&) override { calls.push_back("bspline"); }
  void VisitPoint(DX_SmartPnt& point) override {
    calls.push_back("point");
    visited = &point;
  }
  std::vector<std::string> calls;
  DX_SmartPnt* visited = nullptr;
};

TEST(SmartPointTest, StartsAtTheOriginAndVisitsAsAPlainPoint) {
  DX_SmartPnt point;
  EXPECT_TRUE(point.Value() == D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(point.ControlCount(), 1u);
  // A fresh point has no shared object yet, and its holder has a single reference.
  EXPECT_EQ(point.Shared().Get(), nullptr);
  EXPECT_EQ(point.Shared().RefCount(), 1);

  CountingVisitor visitor;
  point.Accept(visitor);
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{"point"}));
  EXPECT_EQ(visitor.visited, &point);
}

TEST(SmartPointTest, CopiesShareTheHolderAndAssignmentReplacesIt) {
  Log log;
  SpyControl spy("S", log);
  const DX_SmartPnt original(D3DXVECTOR3(1, 2, 3));
  DX_SmartPnt copy(original);
  EXPECT_TRUE(copy.Value() == D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(original.Shared().RefCount(), 2);

  DX_SmartPnt target(D3DXVECTOR3(7, 7, 7));
  target.AddControl(&spy);
  target = original;
  EXPECT_TRUE(target.Value() == D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(original.Shared().RefCount(), 3);
  EXPECT_TRUE(log.empty());
  // Assignment takes the value and the holder but keeps the target's own controls, including the
  // spy, and notifies none of them.
  EXPECT_EQ(target.ControlCount(), 2u);
}

TEST(MediaQuadTest, SetCenteredFillsTheCornersInOrderSilently) {
  Log log;
  SpyControl spy("S", log);
  MediaQuad quad;
  for (const auto& corner : quad.corners) EXPECT_TRUE(corner.Value() == D3DXVECTOR3(0, 0, 0));
  quad.AddControl(&spy);
  quad.corners[0].AddControl(&spy);

  // Centre (100, 50, 4) with width 40 and height 10 gives x from 80 to 120 and y from 45 to 55.
  // The corners come as (min x, min y), (min x, max y), (max x, min y), (max x, max y), each
  // keeping z = 4.
  quad.SetCentered(D3DXVECTOR3(100, 50, 4), 40, 10);
  EXPECT_TRUE(quad.corners[0].Value() == D3DXVECTOR3(80, 45, 4));
  EXPECT_TRUE(quad.corners[1].Value() == D3DXVECTOR3(80, 55, 4));
  EXPECT_TRUE(quad.corners[2].Value() == D3DXVECTOR3(120, 45, 4));
  EXPECT_TRUE(quad.corners[3].Value() == D3DXVECTOR3(120, 55, 4));
  EXPECT_TRUE(log.empty());

  // The copy has its own corner values and none of the original's controls.
  MediaQuad copy(quad);
  quad.corners[3].Value().x = 0;
  EXPECT_TRUE(copy.corners[3].Value() == D3DXVECTOR3(120, 55, 4));
  EXPECT_EQ(copy.ControlCount(), 0u);
  EXPECT_EQ(copy.corners[0].ControlCount(), 0u);
}

class AreaRecordTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(AreaRecordTest);

TEST_P(AreaRecordTest, QuadIsTwelveFloatsInCornerOrder) {
  ArchiveWriter stored;
  // Twelve floats, 0.5 to 11.5, make three per corner in corner order.
  for (int i = 0; i < 12; ++i) stored.Float(i + 0.5f);
  auto& a = Open(stored);
  Log log;
  SpyControl spy("S", log);
  MediaQuad quad;
  quad.corners[1].AddControl(&spy);

  ReadMediaQuad(a.archive(), quad);
  EXPECT_TRUE(quad.corners[0].Value() == D3DXVECTOR3(0.5f, 1.5f, 2.5f));
  EXPECT_TRUE(quad.corners[3].Value() == D3DXVECTOR3(9.5f, 10.5f, 11.5f));
  EXPECT_TRUE(log.empty());
  // Writing the quad back must reproduce the bytes it was read from.
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { WriteMediaQuad(out, quad); }), stored.bytes());
}

TEST_P(AreaRecordTest, RectangleIsSixLongsStraightIntoTheValues) {
  // The six longs go into left, right, top, bottom, centreX and centreY, in that order.
  const ArchiveWriter stored = ArchiveWriter().Long(-10).Long(20).Long(-30).Long(40).Long(5).Long(-6);
  auto& a = Open(stored);
  Log log;
  SpyControl spy("S", log);
  MediaRectangle rectangle;
  rectangle.left.AddControl(&spy);
  rectangle.centreY.AddControl(&spy);

  ReadMediaRectangle(a.archive(), rectangle);
  EXPECT_EQ(rectangle.left.Value(), -10);
  EXPECT_EQ(rectangle.right.Value(), 20);
  EXPECT_EQ(rectangle.top.Value(), -30);
  EXPECT_EQ(rectangle.bottom.Value(), 40);
  EXPECT_EQ(rectangle.centreX.Value(), 5);
  EXPECT_EQ(rectangle.centreY.Value(), -6);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(WrittenBytes([&](DS_IOF_Archive& out) { WriteMediaRectangle(out, rectangle); }), stored.bytes());

  // The copy keeps values of its own: a later Set on the original does not reach it.
  MediaRectangle copy(rectangle);
  rectangle.bottom.Set(0);
  EXPECT_EQ(copy.bottom.Value(), 40);
  EXPECT_EQ(copy.centreY.Value(), -6);
  EXPECT_EQ(copy.left.ControlCount(), 1u);
}

TEST_P(AreaRecordTest, CutShortRectangleKeepsWhatWasNotRead) {
  // The third field needs four bytes but only the two of the short remain, so top and every field
  // after it keep their values.
  auto& a = Open(ArchiveWriter().Long(1).Long(2).Short(3));
  MediaRectangle rectangle;
  rectangle.top.Value() = 77;
  rectangle.centreX.Value() = 88;
  ReadMediaRectangle(a.archive(), rectangle);
  EXPECT_EQ(rectangle.left.Value(), 1);
  EXPECT_EQ(rectangle.right.Value(), 2);
  EXPECT_EQ(rectangle.top.Value(), 77);
  EXPECT_EQ(rectangle.centreX.Value(), 88);
}

}  // namespace
