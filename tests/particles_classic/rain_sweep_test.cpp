#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "particles_classic/presets/rain_on_glass.h"
#include "particles_classic/routines/interaction_sweep.h"

// The rain's merge sweep offers the pairs of the plain pairwise rule, in its order, with the
// same answers, however the drops are packed.

namespace {

float TopEdge(const ClassicParticle& p, float halfSize) {
  const float top = p.position.y - p.values[1] * halfSize;
  return top == top ? top : std::numeric_limits<float>::infinity();
}

// The rule as stated: the list sorted stably by top edge, then each drop against every later
// one until one starts below its bottom edge.
void PairwiseRule(ParticleList& list, float halfSize, RoutineAction& action) {
  list.sort([halfSize](const DS_SafePtr<ClassicParticle>& x, const DS_SafePtr<ClassicParticle>& y) {
    return TopEdge(*x, halfSize) < TopEdge(*y, halfSize);
  });
  for (auto a = list.begin(); a != list.end(); ++a) {
    const ClassicParticle& pa = **a;
    const float ra = pa.values[1] * halfSize;
    for (auto b = std::next(a); b != list.end(); ++b) {
      const ClassicParticle& pb = **b;
      const float rb = pb.values[1] * halfSize;
      if (TopEdge(pb, halfSize) > pa.position.y + ra) break;
      if (pb.position.x - rb > pa.position.x + ra || pa.position.x - ra > pb.position.x + rb) continue;
      if (!action.Perform(**a, *b)) break;
    }
  }
}

using Offer = std::tuple<int, int, bool>;  // the drops' numbers and the answer

// The rain's merge, or an action that takes every touching pair; records each offer.
class RecordedAction : public RoutineAction {
 public:
  explicit RecordedAction(bool merging) : merging_(merging) {}
  bool Perform(ClassicParticle& a, DS_SafePtr<ClassicParticle>& b) override {
    const bool answer = merging_ ? merge_.Perform(a, b) : true;
    offers.emplace_back(a.pathIndex, b->pathIndex, answer);
    return answer;
  }
  std::vector<Offer> offers;

 private:
  bool merging_;
  PRA_RainMerge merge_;
};

// Two lists of alike drops, one swept by the rule and one by the sweep. A drop's number is
// its pathIndex.
struct TwinScene {
  void Add(float x, float y, float mass, uint32_t flags) {
    for (ParticleList* list : {&rule, &swept}) {
      DS_SafePtr<ClassicParticle>& p = AppendNewParticle(*list, D3DXVECTOR3(x, y, 0));
      p->values[1] = mass;
      p->userWord = flags;
      p->pathIndex = next;
    }
    ++next;
  }

  // Sweeps both; the offers and the orders left must agree.
  void SweepBoth(float halfSize, bool merging) {
    RecordedAction byRule(merging), bySweep(merging);
    PairwiseRule(rule, halfSize, byRule);
    sweep.Run(swept, halfSize, bySweep);
    ASSERT_EQ(bySweep.offers, byRule.offers);
    ASSERT_EQ(Numbers(swept), Numbers(rule));
    offered += byRule.offers.size();
  }

  static std::vector<int> Numbers(const ParticleList& list) {
    std::vector<int> numbers;
    for (const DS_SafePtr<ClassicParticle>& p : list) numbers.push_back(p->pathIndex);
    return numbers;
  }

  ParticleList rule, swept;
  InteractionSweep sweep;
  int next = 0;
  size_t offered = 0;
};

// Many close drops on a 240 x 180 pane, on half-pixel rows so that tops tie, with new drops
// landing each frame and drops sliding, dying and finishing their merges in between: the
// sweep keeps the list in order from frame to frame and must still match the rule. A few
// drops are not finite or have no or a negative size.
TEST(RainSweepTest, OffersThePairsOfThePairwiseRule) {
  for (bool merging : {true, false}) {
    SCOPED_TRACE(merging ? "rain merges" : "every touching pair");
    std::mt19937 random(20261213);
    std::uniform_real_distribution<float> unit(0, 1);
    TwinScene scene;
    const float halfSize = 4.5f;
    const auto landAt = [&](int count) {
      for (int i = 0; i < count; ++i) {
        const float y = std::floor(unit(random) * 360) / 2;
        const float mass = 0.5f + std::floor(unit(random) * 9) / 10;
        scene.Add(unit(random) * 240, y, mass, unit(random) < 0.2f ? DS_RainOnGlass::kLanding : 0);
      }
    };
    landAt(3000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    scene.Add(nan, 90, 1, 0);
    scene.Add(120, nan, 1, 0);
    scene.Add(inf, 60, 1, 0);
    scene.Add(100, 50, inf, 0);
    scene.Add(80, 70, -1, 0);
    scene.Add(60, 70, 0, 0);
    for (int frame = 0; frame < 10; ++frame) {
      SCOPED_TRACE(frame);
      ASSERT_NO_FATAL_FAILURE(scene.SweepBoth(halfSize, merging));
      // The same changes to both lists, drop by drop in their common order.
      for (auto r = scene.rule.begin(), s = scene.swept.begin(); r != scene.rule.end();) {
        const float u = unit(random);
        const float shift = unit(random);
        if (u < 0.05f) {
          r = scene.rule.erase(r);
          s = scene.swept.erase(s);
          continue;
        }
        for (ClassicParticle* p : {r->Get(), s->Get()}) {
          if (u < 0.25f) p->position.y += shift * (frame % 3 == 2 ? 120 : 6);  // sliding, sometimes far
          if (u > 0.95f) p->position.y -= shift * 3;
          if (u < 0.5f) p->userWord &= ~(DS_RainOnGlass::kMerging | DS_RainOnGlass::kLanding);
        }
        ++r;
        ++s;
      }
      landAt(300);
    }
    EXPECT_GT(scene.offered, merging ? 20000u : 200000u);
  }
}

// A stored rate with its high byte at 0xFF (some 850 million drops a second) fills the live
// list on the demo's small pane in the first frame, and frames play on. The sweep of the
// packed drops still offers every pair the rule finds: it looks only at drops that can
// touch, so its bound is not reached.
TEST(RainSweepTest, AHostileRatePlaysOnAtTheLiveCap) {
  DS_RainOnGlass rain;
  rain.emitter.geometry.quad.SetCentered(D3DXVECTOR3(91, 18, 0), 182, 36);
  rain.params.size.Set(3);
  rain.emitter.counter.rate.Set(0xFF000000u);
  rain.gravity.Set(20);
  rain.direction.Set(270);
  rain.Attach(nullptr);
  for (int frame = 1; frame <= 5; ++frame) rain.Update(frame / 60.0f);
  ASSERT_EQ(rain.particles.size(), kMaxLiveParticles);

  TwinScene scene;
  for (const DS_SafePtr<ClassicParticle>& p : rain.particles) {
    scene.Add(p->position.x, p->position.y, p->values[1], p->userWord);
  }
  ASSERT_NO_FATAL_FAILURE(scene.SweepBoth(rain.params.size.Value() * 0.45f, true));
  EXPECT_GT(scene.offered, 10000u);
}

}  // namespace
