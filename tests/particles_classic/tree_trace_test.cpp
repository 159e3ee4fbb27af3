#include "particles_classic/tree/tree_trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/all_classes.h"
#include "core/math/matrix_routines.h"
#include "tree_fixtures.h"

namespace {

using namespace tree_fixtures;

class TreeTraceReadTest : public ::testing::TestWithParam<SourceMode> {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

TEST_P(TreeTraceReadTest, ATraceReadsItsRecordsThenTheLeaf) {
  ArchiveWriter w;
  w.Block(L"QXI_PSTree_Trace", 1).Float(2.5f);
  w.Bytes(geometry_writer::OverLife(20).bytes()).Bytes(geometry_writer::OverLife(30).bytes());
  w.Bytes(LeafBlock(5).bytes());
  std::unique_ptr<QXI_PSTree_Trace> trace = ReadItem<QXI_PSTree_Trace>(w, GetParam());
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->lifetime.Value(), 2.5f);
  EXPECT_EQ(trace->widthOverLife.fadeInStart.Value(), 20u);
  EXPECT_EQ(trace->widthOverLife.factor.Value(), 26u);
  EXPECT_EQ(trace->opacityOverLife.fadeInStart.Value(), 30u);
  EXPECT_EQ(trace->size.Value(), 24u);
  EXPECT_EQ(trace->kind, 996);
  EXPECT_EQ(trace->name, L"leaf");

  ArchiveWriter saved;
  saved.Bytes(SavedBytes(*trace));
  std::unique_ptr<QXI_PSTree_Trace> again = ReadItem<QXI_PSTree_Trace>(saved, GetParam());
  ASSERT_TRUE(again);
  EXPECT_EQ(SavedBytes(*again), SavedBytes(*trace));
}

INSTANTIATE_TEST_SUITE_P(BothModes, TreeTraceReadTest,
                         ::testing::Values(SourceMode::File, SourceMode::Memory), SourceModeName);

// A trace with points living 10 seconds behind one parent particle.
class TrailTest : public ::testing::Test {
 protected:
  TrailTest() : parent(new PtclSysParticle()) { trace.lifetime.Value() = 10; }
  const TraceTrail& Trail() const { return trace.Trails()[0]; }
  // The parent moves to (x, 0) and the trace updates from it.
  void MoveTo(float x, float dt = 0.1f) {
    parent->position = D3DXVECTOR3(x, 0, 0);
    trace.Update(dt, ParticleList{parent});
  }
  std::vector<float> PointXs() const {
    std::vector<float> xs;
    for (const auto& point : Trail().points) xs.push_back(point->position.x);
    return xs;
  }
  std::vector<float> Segments() const {
    std::vector<float> s;
    for (const auto& point : Trail().points) s.push_back(point->texCell[0]);
    return s;
  }

  QXI_PSTree_Trace trace;
  DS_SafePtr<PtclSysParticle> parent;
};

TEST_F(TrailTest, PointsLieAtLeastFiveUnitsApartAndTheNewestFollowsTheParent) {
  trace.TakeParticle(parent);
  ASSERT_EQ(trace.TrailCount(), 1u);
  EXPECT_EQ(PointXs(), std::vector<float>({0}));
  // Standing still: the first point and the one that follows the parent.
  MoveTo(0);
  MoveTo(0);
  EXPECT_EQ(PointXs(), std::vector<float>({0, 0}));
  EXPECT_EQ(Segments(), std::vector<float>({0, 0}));
  MoveTo(4.9f);
  EXPECT_EQ(PointXs(), std::vector<float>({0, 4.9f}));
  EXPECT_EQ(Segments(), std::vector<float>({0, 4.9f}));
  MoveTo(5);
  EXPECT_EQ(PointXs(), std::vector<float>({0, 4.9f, 5}));
  EXPECT_EQ(Segments(), std::vector<float>({0, 4.9f, 5}));
  MoveTo(9.8f);
  EXPECT_EQ(PointXs(), std::vector<float>({0, 4.9f, 9.8f}));
  EXPECT_EQ(trace.TrailCount(), 1u);
}

TEST_F(TrailTest, PointsAgeOutAndATrailGoesOnlyOnceItsParentIsDead) {
  trace.lifetime.Value() = 0;
  trace.TakeParticle(parent);
  MoveTo(0);
  // Every point dies at the first step; the living parent keeps its trail.
  EXPECT_EQ(trace.TrailCount(), 1u);
  EXPECT_TRUE(Trail().points.empty());
  parent->flags |= PtclSysParticle::kDead;
  trace.Update(0.1f, ParticleList());
  EXPECT_EQ(trace.TrailCount(), 0u);

  // A dead parent's trail keeps drawing until its points have aged out.
  trace.lifetime.Value() = 1;
  parent = DS_SafePtr<PtclSysParticle>(new PtclSysParticle());
  trace.TakeParticle(parent);
  MoveTo(10);
  parent->flags |= PtclSysParticle::kDead;
  trace.Update(0.5f, ParticleList());
  EXPECT_EQ(Trail().points.size(), 2u);
  trace.Update(0.6f, ParticleList());
  EXPECT_EQ(trace.TrailCount(), 0u);
}

// Guards the trails of a swarm of 65,536: each parent's trail used to be looked for along
// the list, and each trail that ended was rotated out on its own.
TEST_F(TrailTest, ASwarmsTrailsAreFoundAtOnceAndEndTogetherKeepingTheirOrder) {
  ParticleList swarm, living;
  for (int i = 0; i < 65536; ++i) {
    swarm.push_back(
        DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(static_cast<float>(i), 0, 0))));
    if (i % 2 == 1) living.push_back(swarm.back());
  }
  trace.Update(0.1f, swarm);
  trace.Update(0.1f, swarm);
  ASSERT_EQ(trace.TrailCount(), swarm.size());
  EXPECT_EQ(trace.Trails()[65535].points.size(), 2u);
  // Every other parent dies and all points age out in one step: the dead parents' trails
  // go, the others stay in their order and are found again.
  for (size_t i = 0; i < swarm.size(); i += 2) swarm[i]->flags |= PtclSysParticle::kDead;
  trace.Update(11, living);
  ASSERT_EQ(trace.TrailCount(), living.size());
  trace.Update(0.1f, living);
  ASSERT_EQ(trace.TrailCount(), living.size());
  size_t kept = 0;
  while (kept < living.size() && trace.Trails()[kept].parent == living[kept] &&
         trace.Trails()[kept].points.size() == 1)
    ++kept;
  EXPECT_EQ(kept, living.size());
}

TEST_F(TrailTest, TrailQuadsRunFromPointToPoint) {
  TraceTrail trail;
  trail.parent = parent;
  parent->alpha = 0.5f;
  for (float x : {0.0f, 10.0f, 30.0f}) {
    DS_SafePtr<PtclSysParticle> point(new PtclSysParticle(D3DXVECTOR3(x, 0, 0)));
    point->direction = D3DXVECTOR3(1, 0, 0);
    point->colour = D3DXVECTOR3(255, 128, 0);
    point->texCell[0] = x == 0 ? 0 : (x == 10 ? 10 : 20);
    trail.points.push_back(point);
  }
  trail.points[2]->size = 2;
  TrailStyle style;
  style.size = 3;
  style.alpha = 200;
  style.repeatLength = 20;
  std::vector<DX_V::PCT> out(8);
  ASSERT_EQ(WriteTrailQuads(out.data(), trail, style), 2u);
  // Newer end + side, older end + side, newer end - side, older end - side; the side is
  // (-direction y, direction x) times each end's width.
  const float expected[8][4] = {{10, 3, 1, 0.5f}, {0, 3, 1, 0},     {10, -3, 0, 0.5f}, {0, -3, 0, 0},
                                {30, 6, 1, 1.5f}, {10, 3, 1, 0.5f}, {30, -6, 0, 1.5f}, {10, -3, 0, 0.5f}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(out[k].x, expected[k][0]);
    EXPECT_FLOAT_EQ(out[k].y, expected[k][1]);
    EXPECT_FLOAT_EQ(out[k].u, expected[k][2]);
    EXPECT_FLOAT_EQ(out[k].v, expected[k][3]);
    EXPECT_EQ(out[k].colour, 0x64FF8000u);
  }
  // No repeat length: v stays 0.
  style.repeatLength = 0;
  WriteTrailQuads(out.data(), trail, style);
  for (const DX_V::PCT& v : out) EXPECT_EQ(v.v, 0.0f);
  // Every corner goes through the parent's world matrix: doubled about (10, 0, 0), then
  // moved by (5, 7, 1).
  MatrixScalingAboutPoint(&parent->world, D3DXVECTOR3(10, 0, 0), 2, 2, 2);
  parent->world._41 += 5;
  parent->world._42 += 7;
  parent->world._43 += 1;
  WriteTrailQuads(out.data(), trail, style);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(out[k].x, 2 * expected[k][0] - 5);
    EXPECT_FLOAT_EQ(out[k].y, 2 * expected[k][1] + 7);
    EXPECT_FLOAT_EQ(out[k].z, 1);
  }
  trail.points.resize(1);
  EXPECT_EQ(WriteTrailQuads(out.data(), trail, style), 0u);
}

}  // namespace
