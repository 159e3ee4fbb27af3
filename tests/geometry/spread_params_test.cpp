/*
 * Checks the spread parameters. One is a float scaled down from its base by a spread percentage.
 * The other multiplies the base by a graph, spreads it the same way, and is read from and saved to
 * an archive as graph, base, spread.
 */
#include "core/params/spread_params.h"

#include <gtest/gtest.h>

#include "geometry/graphs/keyed_graphs.h"
#include "geometry/registration.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

TEST(SpreadParamsTest, SpreadValueFallsFromTheBase) {
  struct Case {
    unsigned base, spread;
    float r, value;
  };
  // SpreadValue is base × (1 - spread/100 × (1 - r)). For base 10, spread 25 and r = 0.5 that
  // gives 10 × (1 - 0.125) = 8.75, and r = 1 gives the base itself.
  const Case cases[] = {
      {10, 25, 0, 7.5f}, {10, 25, 1, 10},   {10, 25, 0.5f, 8.75f},
      {10, 0, 0, 10},    {10, 0, 0.3f, 10}, {10, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SpreadFloatParam param;
    param.base.Set(c.base);
    param.spread.Set(c.spread);
    EXPECT_FLOAT_EQ(param.SpreadValue(c.r), c.value) << c.base << " " << c.spread << " " << c.r;
  }
}

TEST(SpreadParamsTest, DefaultGraphIsConstant) {
  RegisterGeometryClasses();
  GraphSpreadParam param;
  param.base.Set(8);
  param.spread.Set(50);
  // The default graph gives 1 at every x, so at r = 0 the value is 8 × (1 - 0.5) = 4.
  for (float x : {0.0f, 0.4f, 1.0f}) EXPECT_FLOAT_EQ(param.ValueAt(x, 0), 4);
}

class GraphSpreadReadTest : public BothModesTest {
 protected:
  void SetUp() override { RegisterGeometryClasses(); }
};
INSTANTIATE_BOTH_MODES(GraphSpreadReadTest);

TEST_P(GraphSpreadReadTest, ReadsGraphThenBaseThenSpread) {
  ArchiveWriter w;
  w.Block(L"QXI_VGraph_Line", 1).Int(2).Float(0).Float(0).Float(1).Float(2).Block(L"QXI_VGraph", 1);
  // The sentinel after the three fields shows the reader consumed exactly its own bytes.
  w.UInt(10).UInt(20).Int(0x7E57);
  auto& a = Open(w);
  GraphSpreadParam param;
  int notices = 0;
  struct Counter : MediaControl {
    explicit Counter(int& n) : n(n) {}
    void OnParamChanged(MediaControl*) override { ++n; }
    int& n;
  } counter(notices);
  // Counts change notices from the base field; the read sets the base once, so one notice is
  // expected.
  param.base.AddControl(&counter);
  ReadGraphSpreadParam(a.archive(), param);
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, 0x7E57);
  EXPECT_STREQ(param.graph.Value()->GetTypeName(), "QXI_VGraph_Line");
  EXPECT_EQ(notices, 1);
  EXPECT_FLOAT_EQ(param.ValueAt(0.5f, 1), 10);  // 10 x graph 1.0
  EXPECT_FLOAT_EQ(param.ValueAt(0.5f, 0), 8);   // spread 20 %
  // The counter is destroyed before param, so it is unhooked while both still exist.
  param.base.RemoveControl(&counter);

  // Saved as read.
  std::vector<uint8_t> block(w.bytes().begin(), w.bytes().end() - 4);
  // Wraps the parameter as an archive item so that SavedBytes can run its Save.
  struct Holder : DS_IOF_Item {
    explicit Holder(GraphSpreadParam& p) : p(p) {}
    bool Save(DS_IOF_Archive& archive) override {
      p.Save(archive);
      return true;
    }
    GraphSpreadParam& p;
  } holder(param);
  EXPECT_EQ(SavedBytes(holder), block);
}

}  // namespace
