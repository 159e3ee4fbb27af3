/*
 * Checks how the classic presets turn their stored settings into newborn particles: one-shot burst
 * and splash counts under a scripted timeline, the burst's source shapes, lifetimes and speeds,
 * the fire and smoke presets' gravity, the stream's straight crossing, the vortex's arm angles,
 * and the scene an unplaced splash fills. Most tests build a preset, set its values, may swap its
 * timing for a ScriptedTimeline through Script, then call EmitParticles with a fixed step. They
 * compare the returned list with the live particles list. The splash test needs a current
 * SceneContext while Attach runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/field_ptcl_sys.h"
#include "particles_classic/presets/splash_systems.h"
#include "particles_classic/presets/stream_vortex.h"
#include "particles_classic/routines/life_routines.h"
#include "player/render/scene_context.h"
#include "preset_fixtures.h"

namespace {

using preset_fixtures::Script;
using preset_fixtures::ScriptedTimeline;

// Returns the x-y direction of v in degrees, folded into [0, 360): atan2 gives (-180, 180], and
// anything below -0.01 gets 360 added, so a tiny negative from rounding stays near 0 instead of
// turning into 359.99. For example (0, -1) gives -90, then 270.
float AngleDegrees(const D3DXVECTOR3& v) {
  float a = std::atan2(v.y, v.x) * 180.0f / 3.1415927f;
  if (a < -0.01f) a += 360.0f;
  return a;
}

// ---- one-shot counts ---------------------------------------------------------------------

TEST(OneShotEmissionTest, CountsFollowTheTimelineCycle) {
  struct Step {
    float value;
    int state;
    size_t born;
  };
  struct Case {
    const char* what;
    unsigned int count;
    std::vector<Step> steps;
  };
  // Each step sets both timelines alike and expects the same births from burst and splash; the
  // live count is the running sum of births, so no particle dies here. In the rising case 2, 3 and
  // 5 add up to the full count of 10. A count of 0xFFFFFFFF is held to kMaxLiveParticles on the
  // first step, with no births after it.
  const Case cases[] = {
      {"all ten in one jump, then none",
       10,
       {{0, kTimelineOn, 0}, {1, kTimelineOn, 10}, {1, kTimelineOn, 0}, {1, kTimelineOn, 0}}},
      {"spread as the value rises",
       10,
       {{0.25f, kTimelineFadingIn, 2}, {0.5f, kTimelineOn, 3}, {1, kTimelineOn, 5}}},
      {"an off timeline starts the cycle over",
       10,
       {{1, kTimelineOn, 10}, {0, kTimelineOff, 0}, {1, kTimelineOn, 10}, {1, kTimelineFadingOut, 0}}},
      {"a count near 2^32 stays within the live cap",
       0xFFFFFFFFu,
       {{1, kTimelineOn, kMaxLiveParticles}, {1, kTimelineOn, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QXI_BurstPtclSys burst;
    QXI_SplashPtclSys splash;
    burst.count.Set(c.count);
    burst.speed.Set(1);
    splash.count.Set(c.count);
    // Script gives each object's timing a new ScriptedTimeline and returns it, so the Set calls
    // below drive emission step by step.
    ScriptedTimeline* burstLine = Script(burst.timing);
    ScriptedTimeline* splashLine = Script(splash.timing);
    size_t burstLive = 0, splashLive = 0;
    for (const Step& s : c.steps) {
      burstLine->Set(s.value, s.state);
      splashLine->Set(s.value, s.state);
      EXPECT_EQ(burst.EmitParticles(0.1f).size(), s.born);
      EXPECT_EQ(splash.EmitParticles(0.1f).size(), s.born);
      burstLive += s.born;
      splashLive += s.born;
      EXPECT_EQ(burst.particles.size(), burstLive);
      EXPECT_EQ(splash.particles.size(), splashLive);
    }
  }
}

TEST(OneShotEmissionTest, RestartEmptiesAndFiresTheCountAgain) {
  QXI_BurstPtclSys burst;
  burst.count.Set(4);
  burst.speed.Set(1);
  // The object's own continuous timeline: the count goes out once per restart.
  EXPECT_EQ(burst.EmitParticles(0.1f).size(), 4u);
  EXPECT_EQ(burst.EmitParticles(0.1f).size(), 0u);
  // Restart must empty the live list and rearm the one-shot, so the next emission fires the full
  // count of 4 again.
  burst.Restart();
  EXPECT_TRUE(burst.particles.empty());
  EXPECT_EQ(burst.EmitParticles(0.1f).size(), 4u);
}

// ---- burst set-up ---------------------------------------------------------------------------

class BurstSetUpTest : public testing::Test {
 protected:
  // Every test starts from a burst at (100, 100) with count 50, speed 25, range 200 and direction
  // 90, and changes only what it examines before calling Fire.
  BurstSetUpTest() {
    burst.emitter.point.Set(D3DXVECTOR3(100, 100, 0));
    burst.count.Set(50);
    burst.speed.Set(25);
    burst.range.Set(200);
    burst.direction.Set(90);
  }
  ParticleList Fire() { return burst.EmitParticles(0.1f); }
  QXI_BurstPtclSys burst;
};

// Speed 25 is expected to give a velocity length of 100, and range 200 over 100 gives the 2.0 s
// lifetime.
TEST_F(BurstSetUpTest, RangeAndSpeedGiveTheLifetime) {
  for (const DS_SafePtr<ClassicParticle>& p : Fire()) {
    EXPECT_FLOAT_EQ(p->controlRoutine->GetLifetime(), 2.0f);
    EXPECT_NEAR(D3DXVec3Length(&p->velocity), 100, 1e-3);
    EXPECT_EQ(p->values[2], 0);
  }
}

TEST_F(BurstSetUpTest, PointSourceStartsAlongTheFlight) {
  burst.spread.Set(60);
  burst.radius.Set(50);
  for (const DS_SafePtr<ClassicParticle>& p : Fire()) {
    const D3DXVECTOR3 offset = p->position - D3DXVECTOR3(100, 100, 0);
    // The velocity has length 100, so this is the offset's projection on the flight line. Its
    // length must equal that projection's size, which puts each particle on its own flight line,
    // at most radius 50 ahead. The cone check allows a half-spread of 30 degrees plus 0.5 of
    // slack.
    const float along = D3DXVec3Dot(&offset, &p->velocity) / 100;
    EXPECT_LE(along, 50.001f);
    EXPECT_NEAR(D3DXVec3Length(&offset), std::fabs(along), 1e-3);
    // Within the cone about 90 degrees: up the screen.
    EXPECT_LT(p->velocity.y, -100 * std::cos(30.5f * 3.1415927f / 180));
  }
}

TEST_F(BurstSetUpTest, DiscWithoutSpreadFliesParallelUpwards) {
  // With sourceShape 1 and no spread, every particle keeps direction 90: velocity (0, -100), since
  // y grows down the screen, starting within 50 of the centre.
  burst.sourceShape.Set(1);
  burst.radius.Set(50);
  for (const DS_SafePtr<ClassicParticle>& p : Fire()) {
    EXPECT_NEAR(p->velocity.x, 0, 1e-4);
    EXPECT_NEAR(p->velocity.y, -100, 1e-3);
    const D3DXVECTOR3 offset = p->position - D3DXVECTOR3(100, 100, 0);
    EXPECT_LE(D3DXVec3Length(&offset), 50.001f);
  }
}

TEST_F(BurstSetUpTest, DiscWithSpreadAimsAtOneFocus) {
  burst.sourceShape.Set(1);
  burst.radius.Set(50);
  burst.spread.Set(60);
  // 50 / sin 30 degrees ahead of the centre, up the screen.
  const D3DXVECTOR3 focus(100, 0, 0);
  // 50 / sin 30 is 100, so the focus is 100 above (100, 100). Each velocity must be the unit
  // vector towards it times the speed of 100.
  for (const DS_SafePtr<ClassicParticle>& p : Fire()) {
    D3DXVECTOR3 toFocus = focus - p->position;
    D3DXVec3Normalize(&toFocus, &toFocus);
    EXPECT_NEAR(p->velocity.x, toFocus.x * 100, 1e-2);
    EXPECT_NEAR(p->velocity.y, toFocus.y * 100, 1e-2);
  }
}

TEST_F(BurstSetUpTest, SpeedZeroNeverEndsItsParticles) {
  burst.speed.Set(0);
  Fire();
  // 100 steps of 0.2 s cover 20 s, ten times the 2 s a speed of 25 gave, yet all 50 particles must
  // remain.
  for (int i = 0; i < 100; ++i) AdvanceParticleList(burst.particles, 0.2f);
  EXPECT_EQ(burst.particles.size(), 50u);
}

TEST(FountainPresetTest, FireAcceleratesAlongItsDirectionAndSmokeHasNoGravity) {
  DS_PtclFire fire;
  fire.direction.Set(90);
  fire.params.gravity.Set(4);
  fire.params.flags |= ParticleSystemParams::kGravity;
  fire.params.gravityDirection.Set(1);
  fire.counter.rate.Set(50);
  // Rate 50 gives 10 particles in one 1 s step. Fire's acceleration must be 20 long and point
  // along its own direction 90, up the screen.
  ParticleList born = fire.EmitParticles(1.0f);
  ASSERT_EQ(born.size(), 10u);
  EXPECT_NEAR(born.front()->acceleration.x, 0, 1e-4);
  EXPECT_NEAR(born.front()->acceleration.y, -20, 1e-4);

  DS_PtclSmoke smoke;
  smoke.params.flags |= ParticleSystemParams::kGravity;
  smoke.params.gravity.Set(4);
  smoke.params.gravityDirection.Set(1);
  smoke.counter.rate.Set(50);
  // Smoke's particles must get no acceleration, and after emitting, the system's kGravity flag
  // must be cleared.
  born = smoke.EmitParticles(1.0f);
  ASSERT_FALSE(born.empty());
  EXPECT_EQ(born.front()->acceleration, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(smoke.params.flags & ParticleSystemParams::kGravity, 0u);

  // A timeline at 0 stops the flow.
  Script(fire.timing)->Set(0);
  EXPECT_TRUE(fire.EmitParticles(1.0f).empty());
}

// ---- stream and vortex -------------------------------------------------------------------------

TEST(StreamTest, ParticlesCrossTheAreaStraightAtTheAmount) {
  DS_StreamPtclSys stream;
  // The area spans 0 to 100 on both axes, so its top edge lies at y 0, where the first particle
  // starts.
  stream.area.SetCentered(D3DXVECTOR3(50, 50, 0), 100, 100);
  stream.counter.rate.Set(100);
  stream.speed.Set(30);  // 60 px/s, percent 0: every particle at exactly that
  stream.lifetime.Set(1000);
  // EmitParticles returns an empty list here, yet the 20 particles of rate 100 in 1 s must be in
  // the live list.
  EXPECT_TRUE(stream.EmitParticles(1.0f).empty());
  ASSERT_EQ(stream.particles.size(), 20u);
  for (const DS_SafePtr<ClassicParticle>& p : stream.particles) {
    // From the edge c2-c0 (top) straight down to the same place on c3-c1.
    EXPECT_NEAR(p->velocity.x, 0, 1e-3);
    EXPECT_NEAR(p->velocity.y, 60, 1e-3);
  }
  // Particles of one step are spread along their paths: the first not at all, the last
  // by 19/20 of the step.
  EXPECT_FLOAT_EQ(stream.particles.front()->position.y, 0);
  // The last of 20 is 19/20 of a 1 s step along at 60 px/s: 57.
  EXPECT_NEAR(stream.particles.back()->position.y, 60 * 0.95f, 1e-3);
}

TEST(VortexTest, ArmsSpreadEvenlyAndTurnOnlyWhenStoredTurnIsSet) {
  struct Case {
    const char* what;
    unsigned int arms;
    unsigned int armTurn;
    float phase;
    std::set<int> angles;
  };
  // A stored turn of 10 turns the vortex 20 degrees in the 1 s step, so arms at 0, 120 and 240
  // read 340, 100 and 220. With 0 arms, one arm appears.
  const Case cases[] = {
      {"three arms 120 degrees apart", 3, 0, 0, {0, 120, 240}},
      {"a stored turn of 0 keeps the arms still", 3, 0, 77, {0, 120, 240}},
      {"turning arms shift with the phase", 3, 10, 0, {340, 100, 220}},
      {"no arms read as one", 0, 0, 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QXI_VortexPtclSys vortex;
    vortex.emitter.point.Set(D3DXVECTOR3(0, 0, 0));
    vortex.counter.rate.Set(500);
    vortex.radialSpeed.Set(50);
    vortex.radiusLimit.Set(1000);
    vortex.arms.Set(c.arms);
    vortex.armTurn.Set(c.armTurn);
    vortex.turnPhase = c.phase;
    std::set<int> seen;
    // A turning vortex turns 20 degrees in this step, before its particles are set up.
    for (const DS_SafePtr<ClassicParticle>& p : vortex.EmitParticles(1.0f)) {
      EXPECT_NEAR(D3DXVec3Length(&p->velocity), 100, 1e-3);
      // Angles are turned by minus the degrees: y down the screen.
      seen.insert((360 - static_cast<int>(std::lround(AngleDegrees(p->velocity)))) % 360);
    }
    EXPECT_EQ(seen, c.angles);
    // Radial speed 50 gives velocity 100, and radius limit 1000 over 100 gives a lifetime of 10 s.
    EXPECT_FLOAT_EQ(vortex.particles.front()->controlRoutine->GetLifetime(), 10);
  }
}

}  // namespace

namespace {

// Unless placed, a splash fills the scene: its rectangle is the scene, its sector a
// quarter turn around the centre with half the scene's width (truncated) as its radius.
TEST(SplashAttachTest, AnUnplacedSplashFillsTheScene) {
  for (bool placed : {false, true}) {
    SCOPED_TRACE(placed);
    // The scene is 801 x 600, so the centre is (400.5, 300) and half the width truncates to 400.
    // The context is made current only around Attach and reset to nullptr right after, so no
    // pointer to this local context is left behind.
    SceneContext context;
    context.SetupProjection(FloatRect{0, 0, 801, 600}, FloatRect{0, 0, 801, 600}, 0);
    SceneContext::MakeCurrent(&context);
    QXI_SplashPtclSys splash;
    splash.keepId = placed;
    splash.sectorEmitter.radius.Set(7);
    splash.Attach(nullptr);
    SceneContext::MakeCurrent(nullptr);
    EXPECT_NE(splash.params.flags & ParticleSystemParams::kLateralWaves, 0u);
    if (placed) {
      EXPECT_EQ(splash.sectorEmitter.radius.Value(), 7u);
      continue;
    }
    EXPECT_EQ(splash.sectorEmitter.point.Value(), D3DXVECTOR3(400.5f, 300, 0));
    EXPECT_EQ(splash.sectorEmitter.radius.Value(), 400u);
    EXPECT_EQ(splash.sectorEmitter.width.Value(), 90u);
    EXPECT_EQ(splash.rectEmitter.quad.corners[0].Value(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(splash.rectEmitter.quad.corners[3].Value(), D3DXVECTOR3(801, 600, 0));
  }
}

}  // namespace
