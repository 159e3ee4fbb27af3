/*
 * Tests QXI_CustomGraph, a parameter holding a shared QXI_VGraph. Its default graph is built
 * through the family registry under the name QXI_VGraph_Const, the custom graph follows the
 * graph's own parameter as a control, and changes there are forwarded to the custom graph's
 * controls, skipping the source. The fixture registers a reader that builds ShapedGraph under that
 * name and clears it afterwards, so each test gets a graph whose parameter it can drive directly.
 */
#include "core/params/custom_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_spies.h"

namespace {

using Log = std::vector<std::string>;

// A graph that reports changes of its shape through a parameter of its own, which the
// player's graphs never do.
class ShapedGraph : public QXI_VGraph {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  void Load(DS_IOF_Archive&, int) {}
  // Handing out shape is what lets the custom graph attach itself to changes inside the graph.
  MediaParam* GetParam() override { return &shape; }
  const char* GetTypeName() const override { return "ShapedGraph"; }
  float Evaluate(float, int&) const override { return 2.0f; }

  MediaParam shape;
};

class CustomGraphTest : public ::testing::Test {
 protected:
  // The default graph is made by name; here the name makes a ShapedGraph.
  void SetUp() override {
    FamilyRegistry<QXI_VGraph>().Set(L"QXI_VGraph_Const",
                                     &StaticReader<IOF_Virtual_ReaderT_II<ShapedGraph, QXI_VGraph>>());
  }
  // Clearing the name keeps this registration from reaching tests outside the fixture.
  void TearDown() override { FamilyRegistry<QXI_VGraph>().Set(L"QXI_VGraph_Const", nullptr); }

  static ShapedGraph* Shaped(const QXI_CustomGraph& graph) {
    // Null when the graph is empty or of another type, which the tests assert against.
    return dynamic_cast<ShapedGraph*>(graph.Value().Get());
  }
};

TEST_F(CustomGraphTest, DefaultGraphIsMadeByNameAndFollowed) {
  QXI_CustomGraph graph;
  ShapedGraph* shaped = Shaped(graph);
  ASSERT_NE(shaped, nullptr);
  // The one control on shape is the custom graph following it.
  EXPECT_EQ(shaped->shape.ControlCount(), 1u);
  EXPECT_EQ(graph.UndoControl().Cached().Get(), shaped);
}

TEST_F(CustomGraphTest, ChangesInsideTheGraphReachItsControlsButTheSource) {
  Log log;
  SpyControl editor("E", log), other("O", log);
  QXI_CustomGraph graph;
  graph.AddControl(&editor);
  graph.AddControl(&other);

  // The forwarded change keeps its source, so editor is skipped and other sees editor as the
  // source.
  Shaped(graph)->shape.NotifyChanged(&editor);
  EXPECT_EQ(log, (Log{"O"}));
  EXPECT_EQ(other.sources.back(), &editor);
}

TEST_F(CustomGraphTest, CopySharesTheGraphAndForwardsToItsOwnControls) {
  Log log;
  SpyControl onOriginal("A", log), onCopy("B", log);
  auto* original = new QXI_CustomGraph;
  original->AddControl(&onOriginal);
  QXI_CustomGraph copy(*original);
  copy.AddControl(&onCopy);
  ShapedGraph* shaped = Shaped(copy);
  ASSERT_EQ(shaped, Shaped(*original));

  // Original and copy follow the same graph, so both A and B are logged.
  shaped->shape.NotifyChanged(nullptr);
  EXPECT_EQ(log, (Log{"A", "B"}));

  // Destroying the original detaches it from the graph, leaving only B.
  delete original;
  log.clear();
  shaped->shape.NotifyChanged(nullptr);
  EXPECT_EQ(log, (Log{"B"}));
}

TEST_F(CustomGraphTest, SetGraphMovesTheForwardingAndNotifiesOnlyForAnotherGraph) {
  Log log;
  SpyControl spy("S", log);
  QXI_CustomGraph graph;
  graph.AddControl(&spy);
  DS_SafePtr<QXI_VGraph> old = graph.Value();
  DS_SafePtr<QXI_VGraph> replacement(new ShapedGraph);

  // SetGraph stops following the old graph, leaving it no controls, and notifies; the same graph
  // set again notifies nobody, while the new graph's changes are forwarded.
  graph.SetGraph(replacement);
  EXPECT_EQ(log, (Log{"S"}));
  EXPECT_EQ(static_cast<ShapedGraph*>(old.Get())->shape.ControlCount(), 0u);
  static_cast<ShapedGraph*>(old.Get())->shape.NotifyChanged(nullptr);
  EXPECT_EQ(log.size(), 1u);

  graph.SetGraph(replacement);
  EXPECT_EQ(log.size(), 1u);
  static_cast<ShapedGraph*>(replacement.Get())->shape.NotifyChanged(nullptr);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(CustomGraphTest, UnknownDefaultClassLeavesTheGraphEmpty) {
  // With no reader under the name, construction and copying both leave the graph empty.
  FamilyRegistry<QXI_VGraph>().Set(L"QXI_VGraph_Const", nullptr);
  QXI_CustomGraph graph;
  EXPECT_EQ(graph.Value().Get(), nullptr);
  QXI_CustomGraph copy(graph);
  EXPECT_EQ(copy.Value().Get(), nullptr);
}

}  // namespace
