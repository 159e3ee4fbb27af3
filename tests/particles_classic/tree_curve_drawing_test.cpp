#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "geometry/graphs/const_graph.h"
#include "particles_classic/tree/tree_curve.h"
#include "particles_classic/tree/tree_trace.h"
#include "support/allocation_counter.h"
#include "tree_draw_fixture.h"
#include "tree_fixtures.h"

namespace {

class TreeCurveDrawTest : public TreeDrawTest {
 protected:
  // A red curve of `physics` 40 px long and 10 px wide, centred on each parent particle,
  // fully opaque all its life.
  QXI_PSTree_Curve* AddCurve(TreeChildren& children, QXI_PtclSysPhys_Curves* physics) {
    auto* curve = new QXI_PSTree_Curve();
    physics->lineAlpha.graph.SetGraph(DS_SafePtr<QXI_VGraph>(new QXI_VGraph_Const()));
    curve->physics = DS_SafePtr<QXI_PtclSys_Physics>(physics);
    curve->texture.Set(Texture(L"white.dds", 8, 0xFFFFFFFF));
    curve->colours.colours.Value() = {0x0000FF};
    curve->middleLength.Set(40);
    curve->ribbonWidth.Set(10);
    children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(curve));
    return curve;
  }
  static QXI_PtclSysPhys_LineCurv* Straight(unsigned int segments) {
    auto* line = new QXI_PtclSysPhys_LineCurv();
    line->segments.Set(segments);
    return line;
  }
};

TEST_F(TreeCurveDrawTest, ACurveUnderTheRootDrawsARedBand) {
  StoreEffects();
  ShowBackground(0xFF000080);
  QXI_PSTree_Root root;
  root.position.Set(D3DXVECTOR3(32, 16, 0));
  QXI_PSTree_Curve* curve = AddCurve(root.children, Straight(4));
  QXI_PtclSys_Mesh* mesh = Play(root);
  mesh->Update(0.05f);
  ASSERT_EQ(curve->Curves()->stripes.size(), 1u);
  ASSERT_EQ(mesh->records.size(), 1u);
  // 5 points: 4 segments of 5 triangles.
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 20u);
  EXPECT_EQ(DrawFrame(), 0);
  const Pixels pixels = BackBuffer();
  // x 12 .. 52, y 11 .. 21.
  for (const auto& [x, y] : {std::pair{32, 16}, {14, 13}, {50, 19}, {24, 16}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0xFF0000);
  for (const auto& [x, y] : {std::pair{32, 8}, {32, 24}, {8, 16}, {56, 16}, {2, 2}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0x000080);

  // The refresh makes the curve again; clearing lets it go.
  curve->RefreshFromParent();
  EXPECT_EQ(curve->Curves()->stripes.size(), 1u);
  curve->ClearParticles();
  EXPECT_TRUE(curve->Curves()->stripes.empty());
  mesh->Update(0.1f);
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 0u);
  EXPECT_EQ(DrawFrame(), 0);
}

TEST_F(TreeCurveDrawTest, TechniqueTextureAndInnerGlowThroughTheRecordingEffect) {
  for (const bool glow : {false, true}) {
    SCOPED_TRACE(glow);
    std::vector<std::shared_ptr<EffectRecord>> made;
    {
      RecordingEffects recording;
      ShowBackground(0xFF000000);
      StoreEffects();
      QXI_PSTree_Root root;
      root.position.Set(D3DXVECTOR3(32, 16, 0));
      QXI_PSTree_Curve* curve = AddCurve(root.children, Straight(3));
      curve->blend.Set(1);
      curve->innerGlowEffect.glowColour.Set(0x336699);
      Play(root);
      curve->innerGlow.Set(glow ? 1 : 0);
      EXPECT_FALSE(curve->innerGlowEffect.Mask());
      EXPECT_EQ(DrawFrame(), 0);
      made = recording.made();
      objects.clear();
      light = std::make_unique<CountingLight>();
      document = std::make_unique<DS_DocResManager>();
      DS_DocResManager::MakeCurrent(document.get());
    }
    const EffectRecord* tree = RecordMadeFrom(made, LibraryEffectBytes("RadialGlowEffect"));
    ASSERT_TRUE(tree);
    // The mask is drawn with the curve's own technique.
    EXPECT_EQ(CallCount(*tree, "SetTechnique BlendSum"), glow ? 2 : 1);
    EXPECT_TRUE(tree->textures.count("Texture0"));
    EXPECT_TRUE(tree->Balanced());
    const EffectRecord* second = RecordMadeFrom(made, LibraryEffectBytes("ParticleEffect"));
    ASSERT_TRUE(second);
    EXPECT_EQ(CallCount(*second, "SetTechnique InnerGlowFirstStep"), glow ? 1 : 0);
    EXPECT_EQ(CallCount(*second, "SetTechnique MaskedNormalEffect"), glow ? 1 : 0);
    if (glow) {
      // Turned on after the curve was attached: the first draw makes the mask.
      EXPECT_EQ(second->floats.at("Color")[0], 0x99 / 255.0f);
      EXPECT_TRUE(second->textures.count("Mask"));
    }
    EXPECT_TRUE(second->Balanced());
    EXPECT_EQ(second->references, 0);
  }
}

TEST_F(TreeCurveDrawTest, WithoutACurvePhysicsNothingIsDrawn) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PSTree_Root root;
  QXI_PSTree_Curve* curve = AddCurve(root.children, Straight(3));
  curve->physics = DS_SafePtr<QXI_PtclSys_Physics>();
  QXI_PtclSys_Mesh* mesh = Play(root);
  ASSERT_EQ(mesh->records.size(), 1u);
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 0u);
  EXPECT_EQ(DrawFrame(), 0);
}

TEST_F(TreeCurveDrawTest, SteadyFramesWithCurvesBornAndDyingAllocateNothing) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PSTree_Root root;
  auto* stem = new QXI_PSTree_Stem();
  stem->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(new tree_fixtures::CountingGeometry(0, 1, 0.5f));
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(stem));
  auto* fractal = new QXI_PtclSysPhys_FractalCurv();
  fractal->iterations.Set(4);
  QXI_PSTree_Curve* curve = AddCurve(stem->children, fractal);
  curve->innerGlow.Set(1);
  QXI_PtclSys_Mesh* mesh = Play(root);
  float t = 0;
  auto frame = [&] { CircleFrame(*mesh, t += 0.05f); };
  for (int i = 0; i < 100; ++i) frame();
  ASSERT_GT(curve->Curves()->stripes.size(), 5u);
  AllocationCounter counter;
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_GT(mesh->records[0].IndexedPrimitiveCount(), 0u);
}

TEST_F(TreeCurveDrawTest, HostileCurveSizesStopAtTheCaps) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PSTree_Root root;
  auto* fractal = new QXI_PtclSysPhys_FractalCurv();
  fractal->iterations.Set(0xFFFFFFFF);
  AddCurve(root.children, fractal);
  auto* line = Straight(0xFFFFFFFF);
  AddCurve(root.children, line);
  QXI_PtclSys_Mesh* mesh = Play(root);
  ASSERT_EQ(mesh->records.size(), 2u);
  // Each curve is one record's worth of points at most: the line's 16,384, the fractal's
  // first 16,384 of its 16,385.
  for (const auto& record : mesh->records)
    EXPECT_EQ(record.IndexedPrimitiveCount(), 5 * (kMaxStripPoints - 1));
  EXPECT_EQ(DrawFrame(), 0);
}

TEST_F(TreeCurveDrawTest, CurvesPastOneRecordGoOnInFurtherRecords) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PSTree_Root root;
  // Five curves of one record's worth of points each under a stem, then a short curve.
  auto* stem = new QXI_PSTree_Stem();
  stem->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(new tree_fixtures::CountingGeometry(5, 0));
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(stem));
  AddCurve(stem->children, Straight(0xFFFFFFFF));
  AddCurve(root.children, Straight(4));
  QXI_PtclSys_Mesh* mesh = Play(root);
  // Last child first: the short curve, then the five.
  ASSERT_EQ(mesh->records.size(), 6u);
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 20u);
  for (size_t i = 1; i < 6; ++i)
    EXPECT_EQ(mesh->records[i].IndexedPrimitiveCount(), 5 * (kMaxStripPoints - 1)) << i;
  EXPECT_EQ(DrawFrame(), 0);
}

// Guards the point budget of a whole tree: swarms feed swarms, trails whose points never
// fade grow by a point per parent every frame, and each parent's curve may hold 16,385
// points. The budget is lowered here so the trees reach it at once; at its real size they
// would take seconds and gigabytes to get there.
TEST_F(TreeCurveDrawTest, AWholeTreeStaysWithinItsPointBudget) {
  constexpr size_t kLimit = 50000;
  struct Case {
    std::string name;
    std::function<void(QXI_PSTree_Root&)> grow;
    size_t overshoot;  // a curve's points are counted once it is made
  };
  const Case cases[] = {
      {"swarms under swarms",
       [&](QXI_PSTree_Root& root) {
         auto* outer = new QXI_PSGeometry_Swarm();
         outer->Count.Set(65536);
         auto* inner = new QXI_PSGeometry_Swarm();
         inner->Count.Set(65536);
         AddLeaf(AddStem(AddStem(root.children, outer)->children, inner)->children);
       },
       0},
      {"trails that never fade",
       [&](QXI_PSTree_Root& root) {
         auto* swarm = new QXI_PSGeometry_Swarm();
         swarm->Count.Set(4096);
         auto* trace = new QXI_PSTree_Trace();
         trace->lifetime.Value() = 1e9f;
         AddStem(root.children, swarm)->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(trace));
       },
       0},
      {"curves of 16,385 points",
       [&](QXI_PSTree_Root& root) {
         auto* fractal = new QXI_PtclSysPhys_FractalCurv();
         fractal->iterations.Set(14);
         AddCurve(AddStem(root.children, new tree_fixtures::CountingGeometry(0, 8))->children, fractal);
       },
       QXI_PtclSysPhys_Curves::kMaxCurvePoints + 1},
  };
  for (const Case& c : cases) {
    QXI_PSTree_Root root;
    root.budget = PointBudget(kLimit);
    c.grow(root);
    QXI_PtclSys_Mesh* mesh = Play(root);
    float t = 0;
    size_t most = 0;
    for (int frame = 1; frame <= 15; ++frame) {
      // The seed moves, and every parent with it.
      mesh->Root()->position.Set(D3DXVECTOR3(10.0f * static_cast<float>(frame), 0, 0));
      mesh->Update(t += 0.05f);
      most = std::max(most, mesh->Root()->CountPoints());
    }
    EXPECT_LE(most, kLimit + c.overshoot) << c.name;
    EXPECT_GE(mesh->Root()->CountPoints(), kLimit - 1) << c.name;
  }
}

}  // namespace
