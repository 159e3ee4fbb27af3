#include <gtest/gtest.h>

#include "particles_nodes/physics/stripe_physics.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kStep = 0.1f;

DS_SafePtr<PtclSysParticle> Leader(float x) {
  DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(x, 0, 0)));
  p->Update(0);
  return p;
}

// Moves the leader to x and runs one step.
void StepTo(QXI_PtclSysPhys_TraceLine& trace, PtclSysParticle& leader, float x) {
  leader.position.x = x;
  leader.Update(kStep);
  ParticleList out;
  trace.Update(ParticleList(), kStep, out);
  EXPECT_TRUE(out.empty());
}

std::vector<float> TrailXs(const QXI_PtclSysPhys_TraceLine& trace) {
  std::vector<float> xs;
  for (const auto& p : trace.stripes.at(0).points->particles) xs.push_back(p->position.x);
  return xs;
}

TEST(TraceLineTest, TheHeadFollowsAndAPointStaysEveryThreeUnits) {
  struct Case {
    std::vector<float> moves;
    std::vector<float> trail;
  };
  const Case cases[] = {
      {{5, 5, 5}, {5, 5}},    // still: the head is replaced, nothing added
      {{7.9f}, {5, 7.9f}},    // 2.9 units: the head only
      {{8}, {5, 8, 8}},       // 3.0 units: the old head stays as a fixed point
      {{8, 10}, {5, 8, 10}},  // 2 units past the fixed point
      {{8, 11.5f}, {5, 8, 11.5f, 11.5f}},
  };
  for (const Case& c : cases) {
    QXI_PtclSysPhys_TraceLine trace;
    auto leader = Leader(5);
    trace.AddStripe(leader);
    ASSERT_EQ(TrailXs(trace), std::vector<float>({5, 5}));
    for (float x : c.moves) StepTo(trace, *leader, x);
    EXPECT_EQ(TrailXs(trace), c.trail);
  }
}

TEST(TraceLineTest, TrailPointsTakeTheLeadersSizeAndFadeOverTheirLife) {
  QXI_PtclSysPhys_TraceLine trace;
  DS_SafePtr<PtclSysParticle> parent(new PtclSysParticle());
  AttachTransform<PtclTr_MaxAge>(*parent, 100.0f);
  parent->Update(0);
  parent->size = 0.5f;
  auto leader = Leader(0);
  leader->parent = parent;
  leader->size = 3;
  leader->alpha = 0.5f;
  trace.AddStripe(leader);
  const PtclSysParticle& first = *trace.stripes[0].points->particles[0];
  EXPECT_FLOAT_EQ(first.size, 20 * 3 * 0.5f);
  EXPECT_FLOAT_EQ(first.alpha, 0.5f * 1.0f);
  // The alpha follows the Bezier from (0, 1) by (0.05, 0) to (1, 0): at life x it is
  // (1 - t)^2 where x = t^2 + 0.1 t (1 - t). The size holds.
  struct Case {
    float step;
    float fade;
  };
  const Case cases[] = {{0.1f, 0.5150f}, {0.4f, 0.0949f}};
  ParticleList out;
  for (const Case& c : cases) {
    trace.stripes[0].points->Update(ParticleList(), c.step, out);
    EXPECT_NEAR(first.alpha, 0.5f * c.fade, 0.004f);
    EXPECT_FLOAT_EQ(first.size, 20 * 3 * 0.5f);
  }
}

TEST(TraceLineTest, ADeadLeadersStripeLivesOutItsPoints) {
  QXI_PtclSysPhys_TraceLine trace;
  auto gone = Leader(0);
  auto stays = Leader(50);
  trace.AddStripe(gone);
  trace.AddStripe(stays);
  gone->flags |= PtclSysParticle::kDead;
  ParticleList out;
  // Trail points live 1.0 s: after 0.9 s both stripes stand, after 1.0 s the dead
  // leader's has gone and the other keeps its place.
  for (int i = 0; i < 9; ++i) trace.Update(ParticleList(), kStep, out);
  ASSERT_EQ(trace.stripes.size(), 2u);
  EXPECT_EQ(trace.stripes[0].points->particles.size(), 2u);
  trace.Update(ParticleList(), kStep, out);
  ASSERT_EQ(trace.stripes.size(), 1u);
  EXPECT_EQ(trace.stripes[0].leader, stays);
  EXPECT_EQ(trace.stripes[0].points->particles.size(), 2u);
}

TEST(TraceLineTest, ClearDropsEveryStripe) {
  QXI_PtclSysPhys_TraceLine trace;
  trace.AddStripe(Leader(0));
  trace.AddStripe(Leader(1));
  trace.Clear();
  EXPECT_TRUE(trace.stripes.empty());
}

TEST(TraceLineTest, StripesComeAndGoWithoutAllocatingOnceWarm) {
  QXI_PtclSysPhys_TraceLine trace;
  ParticleList leaders;
  for (int i = 0; i < 40; ++i) {
    leaders.push_back(Leader(static_cast<float>(i)));
    trace.AddStripe(leaders.back());
  }
  ParticleList out;
  int frame = 0;
  // Each frame one leader dies and a new one takes its slot with a stripe of its own; all
  // of them move, so trails grow and shed points.
  auto run = [&](int frames) {
    for (int f = 0; f < frames; ++f, ++frame) {
      DS_SafePtr<PtclSysParticle>& slot = leaders[frame % leaders.size()];
      slot->flags |= PtclSysParticle::kDead;
      for (auto& leader : leaders) {
        if (leader->IsDead()) continue;
        leader->position.y += 1.0f;
        leader->Update(1 / 60.0f);
      }
      trace.Update(ParticleList(), 1 / 60.0f, out);
      slot = Leader(static_cast<float>(frame));
      trace.AddStripe(slot);
    }
  };
  run(600);
  AllocationCounter counter;
  run(120);
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_GT(trace.stripes.size(), 20u);
}

}  // namespace
