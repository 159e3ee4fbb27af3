/*
 * Checks the keyed graph classes: reading each one from an archive by its tag, saving the same
 * bytes back, evaluating with a cursor the caller holds, and creating blank graphs by name.
 * Archive tests use the BothModesTest fixture, build their input with ArchiveWriter and open it
 * with Open. Several reads are followed by a sentinel int, so a read that consumes too much or too
 * little shows up. Evaluate takes the cursor by reference and may move it, so the tests reset it
 * before each independent call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/graphs/const_graph.h"
#include "geometry/graphs/keyed_graphs.h"
#include "geometry/registration.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

class GraphsTest : public BothModesTest {
 protected:
  // Registration runs before every read, since ReadByClassName and CreateByName look classes up by
  // tag; the plain TEST at the end calls it itself for the same reason.
  void SetUp() override { RegisterGeometryClasses(); }
};
INSTANTIATE_BOTH_MODES(GraphsTest);

// Writes a keyed graph's key list as an int32 count, then each key's x and y as floats; an empty
// list writes only the count 0.
ArchiveWriter& KeyList(ArchiveWriter& w, std::initializer_list<GraphKey> keys) {
  w.Int(static_cast<int32_t>(keys.size()));
  for (const GraphKey& k : keys) w.Float(k.x).Float(k.y);
  return w;
}

TEST_P(GraphsTest, ReadsEachGraphClassByTag) {
  ArchiveWriter w;
  w.Block(L"QXI_VGraph_Const", 1).Block(L"QXI_VGraph", 1);
  // Each derived block is followed by the base QXI_VGraph block, the same order the save test
  // expects.
  KeyList(w.Block(L"QXI_VGraph_Line", 1), {{0, 2}, {1, 4}}).Block(L"QXI_VGraph", 1);
  KeyList(w.Block(L"QXI_VGraph_StraightLine", 1), {{0, 0}, {1, 1}}).Block(L"QXI_VGraph", 1);
  // The Line block after the six floats belongs to the bezier's record, as its saved bytes below
  // show, so four reads consume everything before the sentinel.
  w.Block(L"QXI_VGraph_QBezier", 1).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
  KeyList(w.Block(L"QXI_VGraph_Line", 1), {{0, 0}, {2, 1}}).Block(L"QXI_VGraph", 1);
  w.Int(0x7E57);
  auto& a = Open(w);

  auto constant = QXI_VGraph::ReadByClassName(a.archive());
  auto line = QXI_VGraph::ReadByClassName(a.archive());
  auto straight = QXI_VGraph::ReadByClassName(a.archive());
  auto bezier = QXI_VGraph::ReadByClassName(a.archive());
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, 0x7E57);

  ASSERT_NE(dynamic_cast<QXI_VGraph_Const*>(constant.get()), nullptr);
  ASSERT_NE(dynamic_cast<QXI_VGraph_Line*>(line.get()), nullptr);
  int cursor = 1;
  // Keys (0,2) and (1,4): at x 0.5 the result is 2 + 0.5 x 2 = 3.
  EXPECT_FLOAT_EQ(line->Evaluate(0.5f, cursor), 3);
  // The stored keys replace the straight line's default ones.
  auto* s = dynamic_cast<QXI_VGraph_StraightLine*>(straight.get());
  ASSERT_NE(s, nullptr);
  cursor = 1;
  EXPECT_FLOAT_EQ(s->Evaluate(0.25f, cursor), 0.25f);
  auto* b = dynamic_cast<QXI_VGraph_QBezier*>(bezier.get());
  ASSERT_NE(b, nullptr);
  // The six floats are checked as points, with point 2 having y 6.
  EXPECT_EQ(b->ControlPoints()[2].y, 6);
  cursor = 1;
  // 0.5 matches the embedded line's keys (0,0) and (2,1) at x 1.
  EXPECT_FLOAT_EQ(b->Evaluate(1, cursor), 0.5f);
}

TEST_P(GraphsTest, UnknownGraphTagYieldsNull) {
  // An unknown tag gives null, and the stream is left ended rather than positioned after the
  // block.
  auto& a = Open(ArchiveWriter().Block(L"QXI_VGraph_Cubic", 1).Int(0));
  EXPECT_EQ(QXI_VGraph::ReadByClassName(a.archive()), nullptr);
  EXPECT_TRUE(a.stream().Ended());
}

TEST_P(GraphsTest, HostileKeyCountEndsTheStream) {
  // The count claims 0x7FFFFFFF keys but only one follows; the reader still returns a graph, ends
  // the stream and keeps no keys, so GetKey(0) fails.
  auto& a = Open(ArchiveWriter().Block(L"QXI_VGraph_Line", 1).Int(0x7FFFFFFF).Float(0).Float(1));
  auto line = QXI_VGraph::ReadByClassName(a.archive());
  ASSERT_NE(line, nullptr);
  float x = -1, y = -1;
  EXPECT_FALSE(line->GetKey(0, x, y));
  EXPECT_TRUE(a.stream().Ended());
}

TEST(GraphsSaveTest, SaveWritesWhatLoadReads) {
  QXI_VGraph_Line line;
  line.SetKeys({{0, 1}, {0.5f, 3}});
  ArchiveWriter expected;
  KeyList(expected.Block(L"QXI_VGraph_Line", 1), {{0, 1}, {0.5f, 3}}).Block(L"QXI_VGraph", 1);
  EXPECT_EQ(SavedBytes(line), expected.bytes());

  QXI_VGraph_StraightLine straight;
  ArchiveWriter expectedStraight;
  // A default straight line saves its own keys (0,1) and (1,0).
  KeyList(expectedStraight.Block(L"QXI_VGraph_StraightLine", 1), {{0, 1}, {1, 0}}).Block(L"QXI_VGraph", 1);
  EXPECT_EQ(SavedBytes(straight), expectedStraight.bytes());

  QXI_VGraph_QBezier bezier;
  ArchiveWriter expectedBezier;
  expectedBezier.Block(L"QXI_VGraph_QBezier", 1).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0);
  // A default bezier saves six zero floats and an embedded line with an empty key list.
  KeyList(expectedBezier.Block(L"QXI_VGraph_Line", 1), {}).Block(L"QXI_VGraph", 1);
  EXPECT_EQ(SavedBytes(bezier), expectedBezier.bytes());

  QXI_VGraph_Const constant;
  EXPECT_EQ(SavedBytes(constant),
            ArchiveWriter().Block(L"QXI_VGraph_Const", 1).Block(L"QXI_VGraph", 1).bytes());
}

TEST(GraphsEvaluateTest, ConstantIsOneAndLeavesTheCursor) {
  QXI_VGraph_Const constant;
  for (float x : {-5.0f, 0.0f, 0.5f, 100.0f}) {
    int cursor = 3;
    EXPECT_EQ(constant.Evaluate(x, cursor), 1.0f);
    EXPECT_EQ(cursor, 3);
  }
}

TEST(GraphsEvaluateTest, StraightLineFallsFromOneToZero) {
  QXI_VGraph_StraightLine line;
  // The value is 1 - x down to 0 and stays 0 past x 1, as the 1.5 case shows.
  const std::pair<float, float> cases[] = {{0, 1}, {0.25f, 0.75f}, {0.5f, 0.5f}, {1, 0}, {1.5f, 0}};
  for (const auto& [x, y] : cases) {
    int cursor = 1;
    EXPECT_FLOAT_EQ(line.Evaluate(x, cursor), y) << "x " << x;
  }
}

TEST(GraphsEvaluateTest, CursorOnlyMovesForward) {
  QXI_VGraph_Line line;
  line.SetKeys({{0, 0}, {1, 10}, {2, 30}, {3, 0}});
  int cursor = 1;
  EXPECT_FLOAT_EQ(line.Evaluate(1, cursor), 10);  // exactly a key: its value
  EXPECT_EQ(cursor, 1);
  // At x 1.5 the segment from key 1 to key 2 gives 10 + 0.5 x 20 = 20 and moves the cursor to 2.
  EXPECT_FLOAT_EQ(line.Evaluate(1.5f, cursor), 20);
  EXPECT_EQ(cursor, 2);
  // Going back keeps the later segment, extrapolated.
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f, cursor), 0);
  // With the cursor at 2, x 0.5 extends the same segment backwards: 10 - 0.5 x 20 = 0.
  EXPECT_EQ(cursor, 2);
  // Past the last key: 0, and 0 for every later x with the cursor at the count.
  EXPECT_EQ(line.Evaluate(4, cursor), 0);
  // The cursor ends at the key count 4, so the later x 2.5 also gives 0.
  EXPECT_EQ(cursor, 4);
  EXPECT_EQ(line.Evaluate(2.5f, cursor), 0);
}

// Empty and single-key graphs must answer without reading outside the keys, including for cursors
// 0 and -3.
TEST(GraphsEvaluateTest, DegenerateKeysNeverReadOutsideOrDivideByZero) {
  QXI_VGraph_Line empty;
  int cursor = 1;
  EXPECT_EQ(empty.Evaluate(0.5f, cursor), 0);
  cursor = 0;
  EXPECT_EQ(empty.Evaluate(0.5f, cursor), 0);

  QXI_VGraph_Line single;
  single.SetKeys({{0.5f, 7}});
  cursor = 0;
  EXPECT_EQ(single.Evaluate(0.25f, cursor), 7);  // no key before the first
  cursor = -3;
  EXPECT_EQ(single.Evaluate(0.75f, cursor), 0);

  QXI_VGraph_Line step;
  // Two keys share x 0.5; with cursor 2 the zero-width segment between them yields the later key's
  // value 2, not 0/0.
  step.SetKeys({{0, 0}, {0.5f, 1}, {0.5f, 2}, {1, 2}});
  cursor = 2;
  const float atStep = step.Evaluate(0.25f, cursor);
  EXPECT_FALSE(std::isnan(atStep));
  EXPECT_EQ(atStep, 2);
}

// An index outside the keys returns false and leaves x and y as they were.
TEST(GraphsEvaluateTest, GetKeyAnswersFalsePastTheEnd) {
  QXI_VGraph_StraightLine line;
  float x = -1, y = -1;
  EXPECT_TRUE(line.GetKey(1, x, y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
  x = y = -1;
  EXPECT_FALSE(line.GetKey(2, x, y));
  EXPECT_FALSE(line.GetKey(-1, x, y));
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

TEST(GraphsCreateTest, CreateByNameMakesBlankGraphs) {
  RegisterGeometryClasses();
  auto straight = QXI_VGraph::CreateByName(L"QXI_VGraph_StraightLine");
  ASSERT_NE(straight, nullptr);
  EXPECT_STREQ(straight->GetTypeName(), "QXI_VGraph_StraightLine");
  // The base class name creates nothing, and a newly created graph carries no param.
  EXPECT_EQ(QXI_VGraph::CreateByName(L"QXI_VGraph"), nullptr);
  EXPECT_EQ(straight->GetParam(), nullptr);
}

}  // namespace
