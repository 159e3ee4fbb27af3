/*
 * Checks how a ClassicParticle lives and dies. Reset restores the start state. Update runs the
 * control routine first and then the added routines in order, resetting factors and recomputing
 * direction and normal from velocity along the way. AdvanceParticleList drops every particle whose
 * Update returns false and keeps the rest in order. Routines are ScriptedRoutine lambdas that
 * count their runs, and IPR_ConstantAge sets lifetimes, so each test can see which steps ran
 * before a failure.
 */
#include "particles_classic/particle/classic_particle.h"

#include <gtest/gtest.h>

#include "particle_fixtures.h"
#include "particles_classic/routines/life_routines.h"

namespace {

using namespace particle_fixtures;

TEST(ClassicParticleTest, ResetGivesTheStartState) {
  DS_SafePtr<ClassicParticle> p = NewParticle(D3DXVECTOR3(1, 2, 3));
  // Values that are not part of the start state, so the checks below show what Reset overwrites.
  p->values[5] = 7;
  p->color = 0x123456;
  p->factors[3] = 9;
  p->Reset(D3DXVECTOR3(4, 5, 6));

  EXPECT_EQ(p->position, D3DXVECTOR3(4, 5, 6));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(p->transform, identity);
  // After Reset, values 1 and 2 are 1, values 0 and 3 are 0, and value 5 keeps the 7 set above.
  const float values[7] = {0, 1, 1, 0, 0, 7, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(p->values[i], values[i]) << i;
    EXPECT_EQ(p->factors[i], 1) << i;
  }
  EXPECT_EQ(p->texTransform[0], 1);
  EXPECT_EQ(p->texTransform[1], 1);
  EXPECT_EQ(p->texTransform[2], 0);
  EXPECT_EQ(p->texTransform[3], 0);
  EXPECT_EQ(p->color, 0x123456u);  // Reset leaves the colour and values 4-6
  EXPECT_FALSE(p->controlRoutine);
  EXPECT_TRUE(p->routines.empty());
}

// Direction and normal after one step with a velocity routine.
TEST(ClassicParticleTest, DirectionIsTheUnitVelocityOrDownWithoutMotion) {
  struct Case {
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 direction;
    D3DXVECTOR3 normal;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Direction is velocity / |velocity|, or (0, 1, 0) when there is no usable length; the normal is
  // (-dy, dx, 0), so (3, 4, 0) gives (0.6, 0.8, 0) and (-0.8, 0.6, 0), and a velocity along z has
  // a zero normal.
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
      {{3, 4, 0}, {0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}},
      {{0, 0, 2}, {0, 0, 1}, {0, 0, 0}},
      // No direction can be taken from an infinite speed; it must not become NaN.
      {{inf, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    DS_SafePtr<ClassicParticle> p = NewParticle();
    // Added with false, so the routine first runs inside Update; direction and normal are taken
    // from the velocity it leaves.
    p->AddRoutine(Hold(new ScriptedRoutine([&](float, ClassicParticle& q) {
                    q.velocity = c.velocity;
                    return true;
                  })),
                  false);
    EXPECT_TRUE(p->Update(0.1f));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p->direction[i], c.direction[i], 1e-6f) << i;
      EXPECT_NEAR(p->normal[i], c.normal[i], 1e-6f) << i;
    }
  }
}

// The control routine runs first: at age 0.1 the routine still runs, but at age 0.2 against a
// lifetime of 0.15 Update returns false before factors are reset, routines run or direction is
// recomputed.
TEST(ClassicParticleTest, AFailingControlRoutineStopsTheStepBeforeTheReset) {
  DS_SafePtr<ClassicParticle> p = NewParticle();
  auto* routine = new ScriptedRoutine([](float, ClassicParticle& q) {
    q.factors[1] = 0.25f;
    q.force = D3DXVECTOR3(5, 0, 0);
    q.velocity = D3DXVECTOR3(1, 0, 0);
    return true;
  });
  p->AddRoutine(Hold(routine), false);
  p->SetControlRoutine(Hold(new IPR_ConstantAge(0.15f)));

  EXPECT_TRUE(p->Update(0.1f));
  // Had direction been recomputed, this zero velocity would turn it to (0, 1, 0); it staying (1,
  // 0, 0) shows the step stopped first.
  p->velocity = D3DXVECTOR3(0, 0, 0);
  EXPECT_FALSE(p->Update(0.1f));  // age 0.2 is past the lifetime

  EXPECT_EQ(routine->runs, 1);
  EXPECT_EQ(p->factors[1], 0.25f);
  EXPECT_EQ(p->force, D3DXVECTOR3(5, 0, 0));
  EXPECT_EQ(p->direction, D3DXVECTOR3(1, 0, 0));
}

// Factors are reset to 1 before the routines run; the first routine's false skips the second, yet
// direction still comes from the velocity (-2, 0, 0) it set.
TEST(ClassicParticleTest, AFailingRoutineSkipsTheRestButTheDirectionIsStillRecomputed) {
  DS_SafePtr<ClassicParticle> p = NewParticle();
  auto* first = new ScriptedRoutine([](float, ClassicParticle& q) {
    q.velocity = D3DXVECTOR3(-2, 0, 0);
    return false;
  });
  auto* second = new ScriptedRoutine([](float, ClassicParticle&) { return true; });
  p->AddRoutine(Hold(first), false);
  p->AddRoutine(Hold(second), false);
  p->factors[2] = 3;

  EXPECT_FALSE(p->Update(0.1f));
  EXPECT_EQ(first->runs, 1);
  EXPECT_EQ(second->runs, 0);
  EXPECT_EQ(p->factors[2], 1);
  EXPECT_EQ(p->direction, D3DXVECTOR3(-1, 0, 0));
}

// Applying at once runs the routine with step 0 and ignores its result, but the routine is still
// kept and runs again on every Update.
TEST(ClassicParticleTest, AddRoutineAppliesOnceWithStepZeroWhenAsked) {
  DS_SafePtr<ClassicParticle> p = NewParticle();
  float seenStep = -1;
  auto* routine = new ScriptedRoutine([&](float step, ClassicParticle&) {
    seenStep = step;
    return false;  // ignored when applied at once
  });
  p->AddRoutine(Hold(routine), true);
  EXPECT_EQ(routine->runs, 1);
  EXPECT_EQ(seenStep, 0);
  p->AddRoutine(Hold(new ScriptedRoutine([](float, ClassicParticle&) { return true; })), false);
  EXPECT_EQ(p->routines.size(), 2u);
  // An empty pointer is not taken: the next step would have nothing to run.
  p->AddRoutine(DS_SafePtr<InnerParticleRoutine>(), true);
  EXPECT_EQ(p->routines.size(), 2u);
  EXPECT_FALSE(p->Update(0.1f));  // the first routine ends the particle
  EXPECT_EQ(routine->runs, 2);
}

// Lifetimes of 0.05 end within the 0.1 s step, so the first and third particles are removed and
// the two survivors keep their order; values[0] is the age each has reached.
TEST(ClassicParticleTest, AdvanceParticleListDropsTheDeadAndKeepsOrder) {
  ParticleList list;
  const float lifetimes[] = {0.05f, 1, 0.05f, 1};
  for (float lifetime : lifetimes) {
    AppendNewParticle(list, D3DXVECTOR3(lifetime, 0, 0))
        ->SetControlRoutine(Hold(new IPR_ConstantAge(lifetime)));
  }
  // A second reference to the first particle, which dies in this step.
  DS_SafePtr<ClassicParticle> heldElsewhere = list.front();
  AdvanceParticleList(list, 0.1f);

  ASSERT_EQ(list.size(), 2u);
  for (const DS_SafePtr<ClassicParticle>& p : list) {
    EXPECT_EQ(p->position.x, 1);
    EXPECT_NEAR(p->values[0], 0.1f, 1e-7f);
  }
  // A dead particle that another list still holds lives on there.
  EXPECT_EQ(heldElsewhere.RefCount(), 1);
  EXPECT_EQ(heldElsewhere->position.x, 0.05f);
}

// Spy counts its own destruction; both are added to a particle with lifetime 0 that dies on the
// first step.
TEST(ClassicParticleTest, DyingReleasesEveryRoutine) {
  struct Spy : InnerParticleRoutine {
    explicit Spy(int& deaths) : deaths(deaths) {}
    ~Spy() override { ++deaths; }
    bool Apply(float, ClassicParticle&) override { return true; }
    int& deaths;
  };
  int deaths = 0;
  ParticleList list;
  DS_SafePtr<ClassicParticle>& p = AppendNewParticle(list, D3DXVECTOR3(0, 0, 0));
  p->AddRoutine(Hold(new Spy(deaths)), false);
  p->AddRoutine(Hold(new Spy(deaths)), false);
  p->SetControlRoutine(Hold(new IPR_ConstantAge(0)));
  AdvanceParticleList(list, 0.1f);
  EXPECT_TRUE(list.empty());
  // The list held the only reference to the particle, so removing it destroys the particle and
  // with it both routines.
  EXPECT_EQ(deaths, 2);
}

}  // namespace
