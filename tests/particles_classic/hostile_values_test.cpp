#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/math/scalar.h"
#include "particle_fixtures.h"
#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/rain_on_glass.h"
#include "particles_classic/presets/splash_systems.h"
#include "particles_classic/presets/stream_vortex.h"
#include "particles_classic/routines/interaction.h"
#include "particles_classic/routines/interaction_sweep.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/single/single_particle.h"
#include "particles_classic/system/through_space_ctrl.h"

namespace {

using particle_fixtures::Hold;
using particle_fixtures::NewParticle;

// ---- drag ------------------------------------------------------------------------------------

// A pull of any stored rate takes the velocity at most to its target in a step: drag from
// 100 stops, wind from 100 reaches the wind, never past either, and nothing grows to inf.
TEST(StableDragTest, NoStoredRateCarriesTheVelocityPastItsTarget) {
  struct Case {
    const char* what;
    float k;
    bool wind;
  };
  const Case cases[] = {
      {"drag 0xFFFFFFFF x 0.01", 0xFFFFFFFFu * 0.01f, false},
      {"drag 20000 x 0.01", 200, false},
      {"drag 2: a gentle pull", 2, false},
      {"wind at 200", 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DS_SafePtr<ClassicParticle> p = NewParticle();
    p->velocity = D3DXVECTOR3(100, 0, 0);
    const float target = c.wind ? 30.0f : 0.0f;
    p->AddRoutine(c.wind ? Hold(new IPR_Wind(D3DXVECTOR3(target, 0, 0), c.k)) : Hold(new IPR_AirResist(c.k)),
                  false);
    p->AddRoutine(Hold(new IPR_Kinematic()), false);
    for (int i = 0; i < 100; ++i) {
      p->Update(0.1f);
      ASSERT_TRUE(std::isfinite(p->velocity.x) && std::isfinite(p->position.x)) << i;
      ASSERT_GE(p->velocity.x, target - 1e-3f) << i;
      ASSERT_LE(p->velocity.x, 100.0f) << i;
    }
    EXPECT_NEAR(p->velocity.x, target, 1e-3f);
  }
  // Rates the step cannot overshoot keep their own value; a step of 0 moves nothing.
  EXPECT_EQ(StableRate(2, 0.1f), 2.0f);
  EXPECT_EQ(StableRate(200, 0.1f), 10.0f);
  EXPECT_EQ(StableRate(200, 0.0f), 200.0f);
}

// ---- stored switches ----------------------------------------------------------------------------

// A stored switch reads any non-zero value as set: 0x40000001 acts as 1 does, 0 does not.
TEST(StoredSwitchTest, AnyNonZeroValueReadsAsSet) {
  struct Case {
    const char* what;
    std::function<float(int)> observe;  // something the switch decides
  };
  const Case cases[] = {
      {"vortex reverse turns the swirl the other way",
       [](int value) {
         MediaParamT<D3DXVECTOR3> centre;
         UINTSclaleTo<float> radial{2.0f, 0.0f, 5};
         UINTSclaleTo<float> swirl{0.01f, 0.0f, 100};
         MediaParamT<int> reverse(value);
         IPR_VortexVel routine(centre, radial, swirl, reverse);
         DS_SafePtr<ClassicParticle> p = NewParticle(D3DXVECTOR3(10, 0, 0));
         routine.Apply(0.1f, *p);
         return p->velocity.y;
       }},
      {"static object reverse turns it back",
       [](int value) {
         QXI_StaticObject object;
         object.spinSpeed.Set(10);
         object.reverse.Set(value);
         object.AdvanceSpin(0);
         return object.AdvanceSpin(0.1f);
       }},
      {"through-space rotation direction",
       [](int value) {
         QXI_ThroughSpaceCtrl field;
         field.rotationDirection.Set(value);
         field.Update(0);
         field.Update(0.1f);
         return field.fieldAngle;
       }},
      {"splash starts in its sector",
       [](int value) {
         QXI_SplashPtclSys splash;
         splash.useSector.Set(value);
         splash.sectorEmitter.point.Set(D3DXVECTOR3(500, 0, 0));
         splash.count.Set(1);
         ParticleList batch = splash.EmitParticles(0.1f);
         return batch.empty() ? -1.0f : batch.front()->position.x;
       }},
      {"burst from a disc",
       [](int value) {
         QXI_BurstPtclSys burst;
         burst.sourceShape.Set(value);
         burst.direction.Set(90);
         burst.radius.Set(50);
         burst.count.Set(1);
         ParticleList batch = burst.EmitParticles(0.1f);
         return batch.empty() ? 0.0f : batch.front()->position.x;
       }},
      {"path wobble by noise",
       [](int value) {
         QXI_ParticlePath path;
         path.noiseWobble.Set(value);
         DS_SafePtr<ClassicParticle> p = NewParticle();
         path.SetUpParticle(*p);
         return p->values[6];
       }},
      {"a shown head counts its background",
       [](int value) {
         QXI_GrovingLine line;
         line.params.glowMode.Set(2);
         line.showHead.Set(value);
         return static_cast<float>(line.BackgroundCount());
       }},
      {"a growing line shrinking from its start",
       [](int value) {
         QXI_GrovingLine line;
         line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(0, 0, 0)));
         line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(100, 0, 0)));
         line.Resample();
         line.shrinkFromStart.Set(value);
         float from = 0, to = 0;
         line.Span(3, 0.5f, from, to);
         return from;
       }},
  };
  // Each observation starts from the same draws.
  const auto observe = [](const Case& c, int value) {
    std::srand(3);
    return c.observe(value);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float set = observe(c, 1);
    EXPECT_EQ(observe(c, 0x40000001), set);
    EXPECT_NE(observe(c, 0), set);
  }
}

// ---- rain ----------------------------------------------------------------------------------------

// A merge that has used up its time completes on the next step, whatever its length: a
// step of 0 must not divide 0 by 0.
TEST(RainMergeTest, AZeroStepAfterTheTimeIsUpCompletesTheMerge) {
  DS_SafePtr<ClassicParticle> target = NewParticle(D3DXVECTOR3(10, 10, 0));
  target->values[1] = 1.0f;
  DS_SafePtr<ClassicParticle> drop = NewParticle(D3DXVECTOR3(0, 0, 0));
  drop->values[1] = 1.0f;
  drop->values[2] = 1.0f;
  IPR_RainMerge merge(target);
  EXPECT_TRUE(merge.Apply(0.1f, *drop));  // exactly the time it had: not yet complete
  EXPECT_EQ(merge.remaining, 0.0f);
  EXPECT_FALSE(merge.Apply(0.0f, *drop));
  EXPECT_TRUE(std::isfinite(drop->position.x) && std::isfinite(drop->values[2]));
  EXPECT_NEAR(target->values[1], 1.26f, 1e-2f);
  EXPECT_NE(target->userWord & DS_RainOnGlass::kSliding, 0u);
}

// Counts the steps of a rain's pre-run.
class SteppedRain : public DS_RainOnGlass {
 public:
  ParticleList EmitParticles(float step) override {
    ++steps;
    return DS_RainOnGlass::EmitParticles(step);
  }
  int steps = 0;
};

// A stored rate that fills the pane at once stops the pre-run at its budget, within one
// frame's reach; rains of any sane rate still run their fifteen seconds.
TEST(RainPreRunTest, AFullPaneStopsAtTheBudgetSaneRatesRunWhole) {
  struct Case {
    uint32_t rate;
    int steps;
  };
  const Case cases[] = {
      {40, 150},    // 8 drops a second: fifteen seconds in steps of 0.1 s
      {1000, 150},  // 200 drops a second
      {0xFF000000u, static_cast<int>(DS_RainOnGlass::kRainPreRunBudget / kMaxLiveParticles)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    std::srand(1);
    SteppedRain rain;
    rain.emitter.geometry.quad.SetCentered(D3DXVECTOR3(91, 18, 0), 182, 36);
    rain.params.size.Set(3);
    rain.emitter.counter.rate.Set(c.rate);
    rain.gravity.Set(20);
    rain.direction.Set(270);
    rain.Attach(nullptr);
    rain.Restart();
    EXPECT_EQ(rain.steps, c.steps);
  }
}

// ---- the sweep -----------------------------------------------------------------------------------

class CountingAction : public RoutineAction {
 public:
  bool Perform(ClassicParticle&, DS_SafePtr<ClassicParticle>&) override {
    ++offered;
    return true;
  }
  size_t offered = 0;
};

// Drops packed on one spot all overlap: the sweep looks at a bounded number of pairs, not
// the square of their number.
TEST(SweepBoundTest, APackedListCostsABoundedSweep) {
  ParticleList list;
  for (int i = 0; i < 2000; ++i) AppendNewParticle(list, D3DXVECTOR3(0, 0, 0));
  CountingAction action;
  InteractionSweep().Run(list, 1.0f, action);
  EXPECT_EQ(action.offered, kMaxSweepPairs);
  // A short list is swept whole.
  ParticleList few;
  for (int i = 0; i < 10; ++i) AppendNewParticle(few, D3DXVECTOR3(0, 0, 0));
  CountingAction all;
  InteractionSweep().Run(few, 1.0f, all);
  EXPECT_EQ(all.offered, 45u);
}

// ---- vortex --------------------------------------------------------------------------------------

// The arms' turn is kept within a turn, so a fast turn over a long run stays exact.
TEST(VortexTurnTest, ThePhaseStaysWithinATurn) {
  QXI_VortexPtclSys vortex;
  vortex.counter.rate.Set(0);
  vortex.armTurn.Set(0xFFFFFFFFu);  // 8.6e9 degrees a second
  double expected = 0;
  for (int i = 0; i < 50; ++i) {
    vortex.EmitParticles(0.2f);
    expected = std::fmod(expected + std::fmod(static_cast<double>(vortex.lastTurn), 360.0), 360.0);
    ASSERT_GE(vortex.turnPhase, 0.0f);
    ASSERT_LT(vortex.turnPhase, 360.0f);
  }
  EXPECT_NEAR(vortex.turnPhase, expected, 1.0);
  QXI_VortexPtclSys slow;
  slow.counter.rate.Set(0);
  slow.armTurn.Set(100);  // 200 degrees a second
  slow.EmitParticles(1.0f);
  slow.EmitParticles(1.0f);
  EXPECT_NEAR(slow.turnPhase, 40, 1e-3f);
}

}  // namespace
