/*
 * Drives a particle tree at run time. The fixture builds a root with a stem over probes P1 and P2,
 * and a probe R beside the stem; Play() turns the root into a mesh through CreateRenderObject. The
 * probes record what they take, build, draw and update, both in the shared log and in their own
 * counters, so each test reads the order and size of the flow from them. The mesh shares the
 * root's nodes and seed. Values kept on them, such as the seed's age or the stem's particles,
 * therefore carry from one Play() to the next unless a test resets them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/slides/light.h"
#include "tree_fixtures.h"

namespace {

using tree_fixtures::AddChild;
using tree_fixtures::CountingGeometry;
using tree_fixtures::ProbeNode;

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A root at (100, 50) with a stem S (bursting 2 particles per parent, emitting 1 per
// parent per frame) over probes P1 and P2, and a probe R beside the stem.
class TreeFlowTest : public ::testing::Test {
 protected:
  TreeFlowTest() {
    root.position.Set(D3DXVECTOR3(100, 50, 0));
    // The children are added in this order: stem, then P1 and P2 under it, then R. The record test
    // relies on this order when it expects R, P2 and P1 to be built in turn.
    stem = AddChild(root.children, new QXI_PSTree_Stem());
    stem->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(new CountingGeometry(2, 1));
    p1 = AddChild(stem->children, new ProbeNode(&log, "P1"));
    p2 = AddChild(stem->children, new ProbeNode(&log, "P2"));
    r = AddChild(root.children, new ProbeNode(&log, "R"));
    // Gives each of the stem's children the stem as parent; the depth test expects P1 one level
    // below it.
    for (const auto& child : stem->children.Value()) child->SetParent(stem);
  }
  // The run-time object, prepared.
  QXI_PtclSys_Mesh& Play() {
    // reset destroys any mesh from an earlier Play(), so a loop that calls Play() again works on a
    // fresh run-time object each time.
    mesh.reset(static_cast<QXI_PtclSys_Mesh*>(root.CreateRenderObject()));
    return *mesh;
  }

  std::vector<std::string> log;
  QXI_PSTree_Root root;
  QXI_PSTree_Stem* stem;
  ProbeNode* p1;
  ProbeNode* p2;
  ProbeNode* r;
  // Declared last, so it is destroyed first, while the root, probes and log it shares or writes to
  // still exist.
  std::unique_ptr<QXI_PtclSys_Mesh> mesh;
};

TEST_F(TreeFlowTest, NewParticlesReachTheChildrenBeforeTheirFirstUpdate) {
  QXI_PtclSys_Mesh& m = Play();
  // Preparing: R takes the seed; the stem's burst of two reaches both probes.
  EXPECT_EQ(p1->taken.size(), 2u);
  EXPECT_EQ(p2->taken.size(), 2u);
  ASSERT_EQ(r->taken.size(), 1u);
  EXPECT_EQ(r->taken[0].Get(), m.Root()->seed.Get());
  // A particle the stem hands on carries the seed as its parent.
  EXPECT_EQ(p1->taken[0]->parent.Get(), m.Root()->seed.Get());

  m.Update(0.5f);
  // The first frame steps by 0. Clearing here keeps only the second frame, which steps by 0.1.
  log.clear();
  m.Update(0.6f);
  // The frame's new particle is handed on unaged, then the stem's particles advance, then
  // the probes update from all three.
  const std::vector<std::string> expected = {"P1 takes age 0.000000", "P2 takes age 0.000000", "P1 updates",
                                             "P2 updates", "R updates"};
  EXPECT_EQ(log, expected);
  ASSERT_EQ(stem->geometry->Particles.size(), 4u);
  // The burst of 2 plus one particle per frame over two frames gives 4. The particle from the
  // first frame aged by that frame's step of 0, and this frame's particle is handed on before
  // ageing, so all four end at 0.1.
  for (const auto& particle : stem->geometry->Particles) EXPECT_FLOAT_EQ(particle->age, 0.1f);
  // P1's parents are the stem's 4 particles; R's only parent is the seed.
  EXPECT_EQ(p1->parentCounts.back(), 4u);
  EXPECT_EQ(r->parentCounts.back(), 1u);
}

TEST_F(TreeFlowTest, LeavesTakeOneRecordEachInTheSameOrderForVerticesAndDrawing) {
  AddChild(stem->children, new QXI_PSTree_Stem());  // no leaves: no record
  QXI_PtclSys_Mesh& m = Play();
  // Seven stale records: Update must trim them to the three leaves P1, P2 and R.
  m.records.resize(7);
  m.Update(0.1f);
  EXPECT_EQ(m.records.size(), 3u);
  DS_2D_Light renderer;
  int pass = 0;
  m.Render(renderer, pass);
  // From the last child to the first, all the way down.
  EXPECT_EQ(r->built, 0);
  EXPECT_EQ(p2->built, 1);
  EXPECT_EQ(p1->built, 2);
  for (const ProbeNode* probe : {p1, p2, r}) EXPECT_EQ(probe->drawn, probe->built) << probe->label;

  // With no children there are no leaves, so Update clears even the two records set here.
  root.children.Value().clear();
  QXI_PtclSys_Mesh& empty = Play();
  empty.records.resize(2);
  empty.Update(0.1f);
  EXPECT_TRUE(empty.records.empty());
}

TEST_F(TreeFlowTest, DepthsCountTheNodesAboveTheParent) {
  Play();
  EXPECT_EQ(stem->geometry->Depth, 0);
  EXPECT_EQ(r->geometry->Depth, 0);
  EXPECT_EQ(p1->geometry->Depth, 1);
  // A subtree attached later learns its depths again.
  auto* lower = AddChild(p1->children, new QXI_PSTree_Stem());
  p1->SetParent(stem);
  EXPECT_EQ(lower->geometry->Depth, 2);
}

TEST_F(TreeFlowTest, TheClockCapsThenScalesAndStartsWithAStepOfZero) {
  struct Case {
    uint32_t speed;
    std::vector<float> times;
    std::vector<float> steps;
  };
  // At speed 100: 0.5 to 0.6 gives 0.1, 0.6 to 1.6 is capped at 0.2, 1.6 back to 1.0 gives 0, and
  // 1.0 to 1.05 gives 0.05. At speed 200, the jump of 0.9 is capped at 0.2 and then doubled to
  // 0.4, which shows the cap comes before the scaling.
  const Case cases[] = {
      // The first frame gives 0 whatever time has passed; going back gives 0.
      {100, {0.5f, 0.6f, 1.6f, 1.0f, 1.05f}, {0, 0.1f, 0.2f, 0, 0.05f}},
      {200, {0.1f, 1.0f, 1.05f}, {0, 0.4f, 0.1f}},
      {50, {0.1f, 0.2f}, {0, 0.05f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    root.speed.Set(c.speed);
    // The seed is shared with every clone, so its age is reset; otherwise the previous case's
    // ageing would carry over.
    root.seed->age = 0;
    QXI_PtclSys_Mesh& m = Play();
    // R is the same probe in every case, so steps left from earlier cases are dropped.
    r->steps.clear();
    float age = 0;
    for (float t : c.times) {
      m.Update(t);
      age += m.Root()->NodeStep();
    }
    ASSERT_EQ(r->steps.size(), c.steps.size());
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_NEAR(r->steps[i], c.steps[i], 1e-6f) << i;
    // The seed ages by exactly the root's step each frame, so its age equals the sum of the steps.
    EXPECT_FLOAT_EQ(m.Root()->seed->age, age);
  }
}

TEST_F(TreeFlowTest, ARestartEmptiesTheTreeOnlyWhenAskedTo) {
  for (int clears : {0, 1}) {
    SCOPED_TRACE(clears);
    root.restartClears.Set(clears);
    root.seed->age = 0;
    QXI_PtclSys_Mesh& m = Play();
    m.Update(0.1f);
    m.Update(0.2f);
    m.Update(0.3f);
    // Updates at 0.1, 0.2 and 0.3 step by 0, 0.1 and 0.1. The burst of 2 plus one particle per
    // frame gives 5, and the seed reaches 0.2.
    ASSERT_EQ(stem->geometry->Particles.size(), 5u);
    const size_t taken = p1->taken.size();
    m.Restart();
    if (clears) {
      // Emptied, then one burst from the seed, whose age starts over.
      EXPECT_EQ(stem->geometry->Particles.size(), 2u);
      EXPECT_EQ(p1->taken.size(), taken + 2);
      EXPECT_EQ(m.Root()->seed->age, 0.0f);
    } else {
      EXPECT_EQ(stem->geometry->Particles.size(), 5u);
      EXPECT_EQ(p1->taken.size(), taken);
      EXPECT_FLOAT_EQ(m.Root()->seed->age, 0.2f);
    }
    // The stem is shared with the next Play(), so its particles are emptied before the next case.
    stem->ClearParticles();
  }
}

TEST_F(TreeFlowTest, ScaleAndTransparencyReachTheSeed) {
  struct Case {
    uint32_t scale, transparency;
    D3DXVECTOR3 edge;  // where (120, 50, 0) goes
    float alpha;
  };
  // Scale 50 halves distances about the root position (100, 50), taking (120, 50) to (110, 50).
  // Transparency 30 leaves an alpha of 0.7.
  const Case cases[] = {{100, 0, {120, 50, 0}, 1.0f}, {50, 30, {110, 50, 0}, 0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    root.scale.Set(c.scale);
    root.transparency.Set(c.transparency);
    QXI_PtclSys_Mesh& m = Play();
    m.Update(0.1f);
    const PtclSysParticle& seed = *m.Root()->seed;
    EXPECT_FLOAT_EQ(seed.alpha, c.alpha);
    const D3DXVECTOR3 centre(100, 50, 0), edge(120, 50, 0);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &centre, &seed.world);
    ExpectNear(out, centre);
    D3DXVec3TransformCoord(&out, &edge, &seed.world);
    ExpectNear(out, c.edge);
  }
}

TEST_F(TreeFlowTest, BackgroundUsersAreSummedWhileEnabled) {
  p1->users = 1;
  r->users = 2;
  QXI_PtclSys_Mesh& m = Play();
  // P1's 1 user and R's 2 are summed to 3.
  EXPECT_EQ(m.NeedsPrepass(), 3);
  m.SetEnabled(false);
  EXPECT_EQ(m.NeedsPrepass(), 0);
}

TEST_F(TreeFlowTest, TheCloneSharesNodesAndSeed) {
  QXI_PtclSys_Mesh& m = Play();
  // The mesh's root is a new object, yet its seed and first child are the very ones of the source
  // root, and it points back at the mesh.
  EXPECT_NE(m.Root(), &root);
  EXPECT_EQ(m.Root()->seed.Get(), root.seed.Get());
  EXPECT_EQ(m.Root()->children.Value()[0].Get(), stem);
  EXPECT_EQ(m.Root()->runtime, &m);
  EXPECT_EQ(m.Root()->GetKind(), 8);
}

}  // namespace
