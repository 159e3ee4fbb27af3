/*
 * Checks the crossing conditions, the interaction routine with a die action, and the overlap
 * sweep. Crossing is tested on a 10 by 10 square, at a test point shifted along each particle's
 * direction and normal. Dying is tested by stepping a particle across that square's edge. The
 * sweep is checked through a spy action that records each pair it is offered, read together with
 * the list order the sweep leaves behind.
 */
#include "particles_classic/routines/interaction.h"

#include <gtest/gtest.h>

#include <vector>

#include "particle_fixtures.h"
#include "particles_classic/routines/interaction_sweep.h"

namespace {

using namespace particle_fixtures;

MediaQuad SquareQuad() {
  MediaQuad quad;  // left-top, left-bottom, right-top, right-bottom
  quad.corners[0].Value() = D3DXVECTOR3(0, 0, 0);
  quad.corners[1].Value() = D3DXVECTOR3(0, 10, 0);
  quad.corners[2].Value() = D3DXVECTOR3(10, 0, 0);
  quad.corners[3].Value() = D3DXVECTOR3(10, 10, 0);
  return quad;
}

TEST(ConditionsTest, CrossQuadFiresOutsideTheQuadAtTheOffsetTestPoint) {
  struct Case {
    D3DXVECTOR3 position;
    float along;     // factors[4], along the direction (1, 0, 0)
    float sideways;  // factors[5], along the normal (0, 1, 0)
    bool outside;
  };
  // The test point is the position plus along x direction plus sideways x normal, so (5, 5) with
  // along 6 tests (11, 5), and (15, 5) with along -6 tests (9, 5), inside; a point on the edge,
  // (10, 5), counts as inside.
  const Case cases[] = {
      {{5, 5, 0}, 0, 0, false}, {{15, 5, 0}, 0, 0, true},   {{5, -1, 0}, 0, 0, true},
      {{5, 11, 0}, 0, 0, true}, {{-1, 5, 0}, 0, 0, true},   {{5, 5, 0}, 6, 0, true},
      {{5, 5, 0}, 0, -6, true}, {{15, 5, 0}, -6, 0, false}, {{10, 5, 0}, 0, 0, false},
  };
  PRC_CrossQuad outside(SquareQuad());
  ASSERT_EQ(outside.conditions.size(), 4u);
  for (const Case& c : cases) {
    DS_SafePtr<ClassicParticle> p = NewParticle(c.position);
    p->direction = D3DXVECTOR3(1, 0, 0);
    p->normal = D3DXVECTOR3(0, 1, 0);
    p->factors[4] = c.along;
    p->factors[5] = c.sideways;
    EXPECT_EQ(outside.Test(0, *p), c.outside) << c.position.x << ", " << c.position.y;
  }
}

TEST(ConditionsTest, AnEmptyOrNeverFires) {
  PRC_OR none;
  DS_SafePtr<ClassicParticle> p = NewParticle();
  EXPECT_FALSE(none.Test(0, *p));
}

// Move is added before the interaction, so the condition sees each step's new position.
TEST(ConditionsTest, InteractionWithDieEndsTheParticleWhenTheConditionFirstHolds) {
  ParticleList list;
  DS_SafePtr<ClassicParticle> p = AppendNewParticle(list, D3DXVECTOR3(5, 5, 0));
  p->velocity = D3DXVECTOR3(3, 0, 0);
  struct Move : InnerParticleRoutine {
    bool Apply(float step, ClassicParticle& q) override {
      q.position += q.velocity * step;
      return true;
    }
  };
  auto* interaction = new IPR_InteractionRoutine;
  interaction->SetCondition(new PRC_CrossQuad(SquareQuad()));
  interaction->SetAction(new PRA_Die);
  p->AddRoutine(Hold(new Move), false);
  p->AddRoutine(Hold(interaction), false);

  int steps = 0;
  // The cap of 10 steps ends the loop if the particle never dies; dying empties the list.
  while (!list.empty() && steps < 10) {
    AdvanceParticleList(list, 1);
    ++steps;
  }
  EXPECT_EQ(steps, 2);  // x = 8 inside, x = 11 outside
  EXPECT_FLOAT_EQ(p->position.x, 11);
}

// Records the pairs the sweep offers, and refuses the ones a test names.
class PairSpy : public RoutineAction {
 public:
  bool Perform(ClassicParticle& a, DS_SafePtr<ClassicParticle>& b) override {
    pairs.push_back({a.userWord, b->userWord});
    return !(a.userWord == refuseFrom);
  }
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  uint32_t refuseFrom = 0;
};

// The sweep sorts the list by box top, centre y minus size x 0.5, and offers a pair only when the
// boxes overlap in both x and y.
TEST(SweepTest, OffersOverlappingPairsTopDown) {
  struct Drop {
    uint32_t id;
    float x, y, size;
  };
  // Half size 0.5: each box reaches values[1] x 0.5 around the centre.
  const Drop drops[] = {
      {1, 0, 10, 2},    // top 9
      {2, 0.5f, 0, 2},  // top -1: first after sorting
      {3, 0, 20, 2},    // far below the others
      {4, 5, 9.5f, 2},  // beside 1, not overlapping in x
      {5, 0, 10.5f, 2},
  };
  ParticleList list;
  for (const Drop& d : drops) {
    DS_SafePtr<ClassicParticle>& p = AppendNewParticle(list, D3DXVECTOR3(d.x, d.y, 0));
    p->values[1] = d.size;
    p->userWord = d.id;
  }
  PairSpy spy;
  InteractionSweep().Run(list, 0.5f, spy);

  std::vector<uint32_t> order;
  for (const auto& p : list) order.push_back(p->userWord);
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 4, 1, 5, 3}));
  // Drop 4 lies beside 1 with x from 4 to 6 against -1 to 1, and drop 2 reaches only y = 1, so
  // just 1 and 5 overlap.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 5}};
  EXPECT_EQ(spy.pairs, expected);

  // A refusal ends the scan for that particle only.
  for (auto& p : list) p->position.x = 0, p->position.y = 0;
  PairSpy refusing;
  refusing.refuseFrom = 2;
  InteractionSweep().Run(list, 0.5f, refusing);
  // With every drop at the origin all pairs overlap and are offered forward in list order; the
  // refusal from 2 comes at its first pair, so 2 offers nothing more, while 4, 1 and 5 scan to the
  // end.
  const std::vector<std::pair<uint32_t, uint32_t>> afterRefusal = {{2, 4}, {4, 1}, {4, 5}, {4, 3},
                                                                   {1, 5}, {1, 3}, {5, 3}};
  EXPECT_EQ(refusing.pairs, afterRefusal);
}

}  // namespace
