/*
 * Checks the classic presets' motion, life and emission without drawing anything: the point field,
 * brownian wanderers, the firefly's clocks, rain running down glass, rays of light, and finally
 * extreme stored values. Most tests set a preset's stored parameters and then drive Restart,
 * Populate, EmitParticles or Update. Others apply one routine to a particle from particle_fixtures
 * and check positions, masses, state flags and vertex data. The last test runs every preset for
 * five steps with all-ones values, checking that live counts stay within kMaxLiveParticles and
 * every written vertex is finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "particle_fixtures.h"
#include "particles_classic/presets/brownian.h"
#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/field_ptcl_sys.h"
#include "particles_classic/presets/rain_on_glass.h"
#include "particles_classic/presets/ray_of_light.h"
#include "particles_classic/presets/splash_systems.h"
#include "particles_classic/presets/stream_vortex.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"

namespace {

using particle_fixtures::Hold;
using particle_fixtures::NewParticle;

// ---- field -----------------------------------------------------------------------------------

class FieldTest : public testing::Test {
 protected:
  // Ten free slots at x 0 to 9 with fill 50, so Restart targets five particles, half of the
  // points.
  FieldTest() {
    std::vector<QXI_PosArrImitter::Slot> slots;
    for (int i = 0; i < 10; ++i) field.points.slots.push_back({static_cast<float>(i), 0, 0, nullptr});
    for (int i = 0; i < 10; ++i) field.points.freeSlots.push_back(i);
    field.lifetime.Set(100);
    field.fill.Set(50);
  }
  // Every slot has its own x, so the size of this set counts the distinct slots held, and a
  // duplicate would shrink it.
  std::set<float> Occupied() const {
    std::set<float> xs;
    for (const DS_SafePtr<ClassicParticle>& p : field.particles) xs.insert(p->position.x);
    return xs;
  }
  QXI_FieldPtclSys field;
};

TEST_F(FieldTest, RestartFillsDistinctPointsAndDeathsAreRefilled) {
  field.Restart();
  ASSERT_EQ(field.particles.size(), 5u);
  EXPECT_EQ(Occupied().size(), 5u);
  // The field starts with particles of mixed ages, each within its life.
  std::set<float> ages;
  for (const DS_SafePtr<ClassicParticle>& p : field.particles) {
    EXPECT_GE(p->values[0], 0);
    EXPECT_LE(p->values[0], 1);
    ages.insert(p->values[0]);
  }
  EXPECT_EQ(ages.size(), 5u);
  // At its target the field emits nothing more.
  EXPECT_TRUE(field.EmitParticles(0.1f).empty());
  // Two particles at the end of their lives die in the next step and are replaced.
  field.particles.front()->values[0] = 5;
  field.particles.back()->values[0] = 5;
  AdvanceParticleList(field.particles, 0.01f);
  EXPECT_EQ(field.particles.size(), 3u);
  EXPECT_EQ(field.EmitParticles(0.01f).size(), 2u);
  EXPECT_EQ(Occupied().size(), 5u);
}

TEST_F(FieldTest, TargetsBeyondThePointsStopAtThem) {
  // Fill 150 and the all-ones fill both stop at the ten points instead of overrunning them.
  for (unsigned int fill : {150u, 0xFFFFFFFFu}) {
    field.particles.clear();
    field.fill.Set(fill);
    field.Restart();
    EXPECT_EQ(field.particles.size(), 10u) << fill;
    EXPECT_TRUE(field.EmitParticles(0.1f).empty());
  }
  // With no points at all, even fill 100 gives no particles.
  QXI_FieldPtclSys empty;
  empty.fill.Set(100);
  empty.Restart();
  EXPECT_TRUE(empty.EmitParticles(0.1f).empty());
}

// The particle is kept past the field's destruction; dropping the last reference afterwards runs
// its death, and the test passes if that does not reach into the destroyed slot list.
TEST_F(FieldTest, ParticlesOutlivingTheFieldFindNoPoints) {
  DS_SafePtr<ClassicParticle> kept;
  {
    QXI_FieldPtclSys doomed;
    doomed.points.slots.push_back({1, 2, 3, nullptr});
    doomed.points.freeSlots.push_back(0);
    doomed.fill.Set(100);
    doomed.Restart();
    ASSERT_EQ(doomed.particles.size(), 1u);
    kept = doomed.particles.front();
  }
  // The slot is gone; the particle's death must not touch it.
  kept = DS_SafePtr<ClassicParticle>();
  SUCCEED();
}

// ---- wanderers -----------------------------------------------------------------------------------

class BrownTest : public testing::Test {
 protected:
  BrownTest() {
    // The area spans 0 to 200 on both axes.
    brown.area.quad.SetCentered(D3DXVECTOR3(100, 100, 0), 200, 200);
    brown.count.Set(10);
  }
  QXI_BrownAnimation brown;
};

TEST_F(BrownTest, PopulateCutsFromTheEnd) {
  brown.Populate();
  ASSERT_EQ(brown.particles.size(), 10u);
  std::vector<ClassicParticle*> first;
  for (const DS_SafePtr<ClassicParticle>& p : brown.particles) first.push_back(p.Get());
  // Shrinking to four keeps the first four particles in their order and drops the rest.
  brown.count.Set(4);
  brown.Populate();
  ASSERT_EQ(brown.particles.size(), 4u);
  size_t i = 0;
  for (const DS_SafePtr<ClassicParticle>& p : brown.particles) EXPECT_EQ(p.Get(), first[i++]);
  // An all-ones count is capped at kMaxLiveParticles.
  brown.count.Set(0xFFFFFFFFu);
  brown.Populate();
  EXPECT_EQ(brown.particles.size(), kMaxLiveParticles);
}

TEST_F(BrownTest, StepScaleZeroHoldsThemAndStepsAreCapped) {
  brown.Populate();
  std::vector<D3DXVECTOR3> start;
  for (const DS_SafePtr<ClassicParticle>& p : brown.particles) start.push_back(p->position);
  brown.Update(0);
  // Times are absolute: 0.5 s after time 0 gives a step of only 0.2, so long gaps are capped; the
  // default step scale then keeps every wanderer in place through 20 more updates.
  brown.Update(0.5f);
  EXPECT_FLOAT_EQ(brown.step, 0.2f);
  for (int i = 0; i < 20; ++i) brown.Update(0.5f + 0.1f * static_cast<float>(i));
  size_t i = 0;
  for (const DS_SafePtr<ClassicParticle>& p : brown.particles) EXPECT_EQ(p->position, start[i++]);
}

TEST_F(BrownTest, WanderersOutsideHeadHomeAndKeepEasing) {
  brown.stepScale.Set(25);  // 1.0
  brown.turnTime.Set(99);   // 2 s of easing
  IPR_Brownian walk(brown.area.quad, brown.stepScale, brown.turnRate, brown.turnTime);
  walk.velocity = D3DXVECTOR3(100, 0, 0);
  walk.untilTurn = 100;
  // At x 300 the particle is outside the 0 to 200 area, so inside reads 0.
  DS_SafePtr<ClassicParticle> p = NewParticle(D3DXVECTOR3(300, 100, 0));
  walk.Apply(0.1f, *p);
  EXPECT_EQ(walk.inside, 0);
  // Towards the centre at 100 from 100 away: (-200, 0) over 2 s.
  EXPECT_NEAR(walk.acceleration.x, -100, 1e-3);
  EXPECT_NEAR(walk.acceleration.y, 0, 1e-3);
  // A due turn outside draws a new wait but no new heading.
  walk.untilTurn = 0.01f;
  const D3DXVECTOR3 easing = walk.acceleration;
  walk.Apply(0.1f, *p);
  EXPECT_EQ(walk.acceleration, easing);
  EXPECT_GT(walk.untilTurn, 0);
}

// The firefly's trail keeps its own clocks: its frames and spin run with the scene's time
// beside the wanderers'.
TEST(FireflyTest, TheTrailsClocksRunWithTheScene) {
  QXI_Firefly firefly;
  firefly.tracer.params.spinSpeed.Set(20);  // 1.0
  firefly.tracer.params.frameSpeed.Set(200);
  firefly.params.spinSpeed.Set(40);
  // The first call sets the start, so 0.25 s elapse by the third; each clock is that span scaled
  // by its speed, so spin 20 (1.0) reads 0.25 and spin 40 reads 0.5.
  firefly.Update(1.0f);
  firefly.Update(1.1f);
  firefly.Update(1.25f);
  EXPECT_NEAR(firefly.tracer.params.spinSpeed.clockTime, 0.25f, 1e-5f);
  EXPECT_NEAR(firefly.tracer.params.frameSpeed.clockTime, 0.5f, 1e-5f);
  EXPECT_NEAR(firefly.params.spinSpeed.clockTime, 0.5f, 1e-5f);
}

// ---- rain on glass -------------------------------------------------------------------------------

DS_SafePtr<ClassicParticle> Drop(const D3DXVECTOR3& at, float mass, uint32_t flags = 0) {
  // values[1] holds the drop's mass and userWord its state flags; flags 0 is a clinging drop, as
  // the sliding test shows.
  DS_SafePtr<ClassicParticle> p = NewParticle(at);
  p->values[1] = mass;
  p->userWord = flags;
  return p;
}

TEST(RainTest, TouchingDropsMergeAndVolumesAdd) {
  struct Case {
    float upper, lower;
    float merged;
  };
  // Masses combine by cubes: 0.6 cubed twice is 0.432, whose cube root is 0.756. Two drops of 1.2
  // would give about 1.51, so the expected 1.3 shows a ceiling on the merged mass.
  const Case cases[] = {{0.6f, 0.6f, 0.756f}, {1.2f, 1.2f, 1.3f}};
  for (const Case& c : cases) {
    ParticleList list;
    // The lower drop sits 2 below the upper one and is listed first.
    list.push_back(Drop(D3DXVECTOR3(50, 52, 0), c.lower));
    list.push_back(Drop(D3DXVECTOR3(50, 50, 0), c.upper));
    DS_SafePtr<ClassicParticle> upper = list.back();
    DS_SafePtr<ClassicParticle> lower = list.front();
    lower->texTransform[2] = 0.5f;
    D3DXMatrixRotationZ(&lower->transform, 1);
    upper->velocity = D3DXVECTOR3(0, 9, 0);
    PRA_RainMerge merge;
    InteractionSweep().Run(list, 10 * 0.45f, merge);
    EXPECT_EQ(upper->userWord, DS_RainOnGlass::kMerging);
    EXPECT_EQ(upper->velocity, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(lower->userWord, 0u);
    // The merging drop moves halfway, from y 50 to 51, in 0.05 s and is gone by 0.11 s. Its death
    // hands its mass to the lower drop, which starts sliding with its texture offset and rotation
    // cleared.
    EXPECT_TRUE(upper->Update(0.05f));
    EXPECT_NEAR(upper->position.y, 51, 1e-4);
    EXPECT_FALSE(upper->Update(0.06f));
    EXPECT_NEAR(lower->values[1], c.merged, 1e-3);
    EXPECT_EQ(lower->userWord, DS_RainOnGlass::kSliding);
    EXPECT_EQ(lower->texTransform[2], 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(lower->transform, identity);
  }
}

TEST(RainTest, LandingOrMergingDropsTakeNoPartInTheSweep) {
  for (uint32_t busy : {DS_RainOnGlass::kLanding, DS_RainOnGlass::kMerging}) {
    for (int which = 0; which < 2; ++which) {
      ParticleList list;
      list.push_back(Drop(D3DXVECTOR3(50, 50, 0), 0.6f, which == 0 ? busy : 0));
      list.push_back(Drop(D3DXVECTOR3(50, 52, 0), 0.6f, which == 1 ? busy : 0));
      PRA_RainMerge merge;
      InteractionSweep().Run(list, 4.5f, merge);
      for (const DS_SafePtr<ClassicParticle>& p : list) {
        // Only a drop that already carried kMerging still has it, and no routine is added to
        // either drop, so a busy drop blocks the pair.
        EXPECT_EQ(p->userWord & DS_RainOnGlass::kMerging,
                  p->userWord == busy ? busy & DS_RainOnGlass::kMerging : 0u);
        EXPECT_TRUE(p->routines.empty());
      }
    }
  }
}

TEST(RainTest, SlidingDropsStickLoseMassAndRun) {
  struct Case {
    const char* what;
    float mass;
    D3DXVECTOR3 velocity;
    float massAfter;
    D3DXVECTOR3 acceleration;  // NaN x: friction, checked separately
  };
  const D3DXVECTOR3 g(0, 100, 0);
  // With gravity 100 downward, a drop of mass 1.0 moving up is stopped, and 1.2 runs under full
  // gravity. It loses 0.001 of mass per unit of distance, and 100 times 0.1 s gives 0.01. A drop
  // of 0.7 keeps its mass but feels friction 2 times speed 100 over 0.7 cubed.
  const Case cases[] = {
      {"against gravity it stops dead", 1.0f, D3DXVECTOR3(0, -5, 0), 1.0f, D3DXVECTOR3(0, 0, 0)},
      {"a heavy drop runs and loses mass", 1.2f, D3DXVECTOR3(0, 100, 0), 1.2f - 100 * 0.1f * 0.001f, g},
      {"no loss at 0.7", 0.7f, D3DXVECTOR3(0, 100, 0), 0.7f, D3DXVECTOR3(std::nanf(""), 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPR_RainDynamic dynamic(g);
    DS_SafePtr<ClassicParticle> p = Drop(D3DXVECTOR3(0, 0, 0), c.mass, DS_RainOnGlass::kSliding);
    p->velocity = c.velocity;
    dynamic.friction = 2;
    dynamic.Apply(0.1f, *p);
    EXPECT_NEAR(p->values[1], c.massAfter, 1e-6);
    if (std::isnan(c.acceleration.x)) {
      EXPECT_NEAR(p->acceleration.y, 100 - 100 * 2 / (0.7f * 0.7f * 0.7f), 1e-2);
    } else {
      EXPECT_EQ(p->acceleration, c.acceleration);
      // Only the stopped case, with mass at most 1, has its velocity zeroed as well.
      if (c.mass <= 1) {
        EXPECT_EQ(p->velocity, D3DXVECTOR3(0, 0, 0));
      }
    }
  }
  // A light drop's friction holds it back at most to rest over the step, never past it.
  {
    IPR_RainDynamic dynamic(g);
    dynamic.friction = 20;
    DS_SafePtr<ClassicParticle> p = Drop(D3DXVECTOR3(0, 0, 0), 0.5f, DS_RainOnGlass::kSliding);
    p->velocity = D3DXVECTOR3(0, 100, 0);
    p->AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
    dynamic.Apply(0.1f, *p);
    // Friction 20 over 0.5 cubed would be 16000 against speed 100, so it is capped at the 1000
    // that removes the speed in one 0.1 s step. Gravity's 100 then leaves an acceleration of 100
    // minus 1000.
    EXPECT_FLOAT_EQ(p->acceleration.y, 100 - 100 / 0.1f);
    p->routines.front()->Apply(0.1f, *p);
    // The kinematic step gives 100 minus 1000 times 0.1 plus 100 times 0.1, which is 10, so only
    // gravity's share is left.
    EXPECT_NEAR(p->velocity.y, 10, 1e-4f);
  }
  // A clinging drop does not move at all.
  IPR_RainDynamic dynamic(g);
  DS_SafePtr<ClassicParticle> clinging = Drop(D3DXVECTOR3(0, 0, 0), 0.6f);
  dynamic.Apply(0.1f, *clinging);
  EXPECT_EQ(clinging->acceleration, D3DXVECTOR3(0, 0, 0));
}

TEST(RainTest, NewDropsFlyInAndLand) {
  DS_RainOnGlass rain;
  rain.emitter.geometry.quad.SetCentered(D3DXVECTOR3(100, 100, 0), 100, 100);
  rain.emitter.counter.rate.Set(100);  // 20 a second
  rain.direction.Set(270);             // falling down the screen
  rain.params.size.Set(2);
  rain.params.startAngleSpread.Set(0xFFFFFFFFu);
  rain.Attach(nullptr);
  // New drops go straight into the rain's own list, so EmitParticles returns nothing even though
  // 20 drops appear after one second.
  EXPECT_TRUE(rain.EmitParticles(1.0f).empty());
  ASSERT_EQ(rain.particles.size(), 20u);
  std::vector<std::pair<DS_SafePtr<ClassicParticle>, D3DXVECTOR3>> landing;
  for (const DS_SafePtr<ClassicParticle>& p : rain.particles) {
    EXPECT_EQ(p->userWord & DS_RainOnGlass::kLanding, DS_RainOnGlass::kLanding);
    EXPECT_EQ(p->values[2], 0);
    EXPECT_EQ(p->texTransform[0], 0.5f);
    // Each drop starts 20 above where it lands, and landing spots stay at or below the pane's top
    // edge at y 50.
    landing.emplace_back(p, p->position + D3DXVECTOR3(0, 20, 0));
    EXPECT_GE(landing.back().second.y, 50 - 1e-3);
  }
  // Within 0.2 s every drop has landed, lost kLanding, become fully opaque and stopped at its
  // landing height.
  for (int i = 0; i < 4; ++i) AdvanceParticleList(rain.particles, 0.05f);
  // Landed: opaque and in place (drops at the very edge of the pane may have left it).
  EXPECT_GE(rain.particles.size(), 15u);
  for (const auto& [p, at] : landing) {
    EXPECT_EQ(p->userWord & DS_RainOnGlass::kLanding, 0u);
    EXPECT_EQ(p->values[2], 1);
    EXPECT_NEAR(p->position.y, at.y, 1e-3);
  }
  // A pane of no size still rains, and its drops leave at once.
  DS_RainOnGlass flat;
  flat.emitter.counter.rate.Set(100);
  flat.Attach(nullptr);
  flat.EmitParticles(1.0f);
  for (int k = 0; k < 10; ++k) flat.EmitParticles(0.05f);
  // At 20 a second, 1.5 s of emission would give 30 drops, so at most 20 remaining shows drops
  // leaving the zero-size pane.
  EXPECT_LE(flat.particles.size(), 20u);
}

// ---- rays of light -------------------------------------------------------------------------------

class RayTest : public testing::Test {
 protected:
  RayTest() {
    // A window running from y 0 to 100 and x 0 to 100. The 20 and 30 fractions put the middle
    // quad's ends at y 20 and 70.
    ray.window.corners[0].Value() = D3DXVECTOR3(0, 0, 0);
    ray.window.corners[1].Value() = D3DXVECTOR3(0, 100, 0);
    ray.window.corners[2].Value() = D3DXVECTOR3(100, 0, 0);
    ray.window.corners[3].Value() = D3DXVECTOR3(100, 100, 0);
    ray.headFraction.Set(20);
    ray.tailFraction.Set(30);
  }
  // position.x is the ray's place across the window from 0 to 1, values[1] its width and values[2]
  // its opacity.
  DS_SafePtr<ClassicParticle> AddRay(float t, float opacity, float width = 10) {
    DS_SafePtr<ClassicParticle> p = NewParticle(D3DXVECTOR3(t, 0, 0));
    p->values[1] = width;
    p->values[2] = opacity;
    ray.particles.push_back(p);
    return p;
  }
  DS_RayOfLight ray;
  DX_V::PCT v[12];
};

TEST_F(RayTest, AlphasPerVertex) {
  struct Case {
    const char* what;
    float t;
    unsigned int edgeFade;
    uint32_t alpha;
  };
  const Case cases[] = {
      {"inside the window", 0.5f, 20, 255},
      {"half-way into the fade band", 0.05f, 20, 128},
      {"drifted out, with a fade band", -0.1f, 20, 0},
      {"inside, without a fade band", 0.5f, 0, 255},
      {"drifted out, without a fade band", -0.1f, 0, 0},
      {"past the far side, without a fade band", 1.2f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ray.particles.clear();
    ray.edgeFade.Set(c.edgeFade);
    AddRay(c.t, 1);
    ASSERT_EQ(ray.WriteRayQuads(v, 10), 1u);
    // The middle whole; the head clear at the start (1, 3), the tail clear at the end (0, 2).
    const uint32_t expected[12] = {c.alpha, c.alpha, c.alpha, c.alpha, c.alpha, 0,
                                   c.alpha, 0,       0,       c.alpha, 0,       c.alpha};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(v[i].colour >> 24, expected[i]) << "vertex " << i;
  }
}

TEST_F(RayTest, QuadsRunFromStartToEnd) {
  // The half-width grows linearly from 5 to 10: at y 20 it is 6, at y 70 it is 8.5, centred on x
  // 50 for t 0.5.
  ray.widening.Set(20);  // twice as wide at the end
  AddRay(0.5f, 1);
  ray.WriteRayQuads(v, 1);
  // Cross-sections at y 0, 20, 70, 100; half-width 5 widening to 10.
  struct Vertex {
    int index;
    float x, y;
  };
  const Vertex expected[] = {
      {0, 50 - 8.5f, 70}, {1, 50 - 6, 20},    {2, 50 + 8.5f, 70}, {3, 50 + 6, 20},      // middle
      {4, 50 - 6, 20},    {5, 45, 0},         {6, 56, 20},        {7, 55, 0},           // head
      {8, 40, 100},       {9, 50 - 8.5f, 70}, {10, 60, 100},      {11, 50 + 8.5f, 70},  // tail
  };
  for (const Vertex& e : expected) {
    EXPECT_NEAR(v[e.index].x, e.x, 1e-3) << e.index;
    EXPECT_NEAR(v[e.index].y, e.y, 1e-3) << e.index;
  }
  // v runs 0 at the start to 1 at the end of the ray, so it reads 0.7 where the tail begins, and u
  // is 1 on the right edge.
  EXPECT_FLOAT_EQ(v[0].v, 0.7f);
  EXPECT_FLOAT_EQ(v[5].v, 0);
  EXPECT_FLOAT_EQ(v[8].v, 1);
  EXPECT_FLOAT_EQ(v[2].u, 1);
}

TEST_F(RayTest, EmissionKeepsCountWithinTheBuffer) {
  ray.life.Set(40);
  ray.width.Set(10);
  ray.count.Set(3);
  ray.EmitParticles(0.1f);
  ASSERT_EQ(ray.particles.size(), 3u);
  for (const DS_SafePtr<ClassicParticle>& p : ray.particles) {
    EXPECT_GE(p->position.x, 0);
    EXPECT_LE(p->position.x, 1);
    EXPECT_FLOAT_EQ(p->values[1], 10);
    // Life 40 gives a lifetime of 4 s, and each ray is placed somewhere from 0 to 1 across the
    // window.
    EXPECT_FLOAT_EQ(p->controlRoutine->GetLifetime(), 4);
  }
  // Fading in over half the life, out over the other.
  DS_SafePtr<ClassicParticle> first = ray.particles.front();
  // After 1 s of a 4 s life the ray is halfway faded in. After 3 s it is halfway faded out again.
  for (int i = 0; i < 10; ++i) first->Update(0.1f);
  EXPECT_NEAR(first->values[2], 0.5f, 1e-4);
  for (int i = 0; i < 20; ++i) first->Update(0.1f);
  EXPECT_NEAR(first->values[2], 0.5f, 1e-4);
  // A lower count keeps the rays alive; quads follow the list, not the count.
  ray.count.Set(1);
  ray.EmitParticles(0.1f);
  EXPECT_EQ(ray.particles.size(), 3u);
  std::vector<DX_V::PCT> out(3 * 4 * 3);
  EXPECT_EQ(ray.WriteRayQuads(out.data(), 3), 3u);
  ray.count.Set(0xFFFFFFFFu);
  ray.EmitParticles(0.1f);
  // An all-ones count is capped at kMaxRays.
  EXPECT_EQ(ray.particles.size(), DS_RayOfLight::kMaxRays);
}

}  // namespace

namespace {

// ---- hostile values -------------------------------------------------------------------------------

constexpr unsigned int kHuge = 0xFFFFFFFFu;

// A fountain of long-lived particles under a stored drag.
template <class Fountain>
Fountain* DraggedFountain(unsigned int drag) {
  // The caller owns the returned fountain; rate 500 and the all-ones range give many long-lived
  // particles for the drag to act on.
  auto* s = new Fountain;
  s->counter.rate.Set(500);
  s->speed.Set(50);
  s->range.Set(kHuge);
  s->params.airResistance.Set(drag);
  return s;
}

TEST(PresetHostileTest, ExtremeStoredValuesStayBounded) {
  struct Case {
    const char* what;
    std::function<QXI_ParticleSystemCtrl*()> make;
  };
  const Case cases[] = {
      {"burst: huge counts, speed 0, a huge disc",
       [] {
         auto* s = new QXI_BurstPtclSys;
         s->count.Set(kHuge);
         s->range.Set(kHuge);
         s->radius.Set(kHuge);
         s->spread.Set(kHuge);
         s->sourceShape.Set(1);
         return s;
       }},
      {"fountain: a huge rate",
       [] {
         auto* s = new QXI_FontainPtclSys;
         s->counter.rate.Set(kHuge);
         s->speed.Set(kHuge);
         s->range.Set(1);
         return s;
       }},
      {"splash: a huge count and sector, lifetime 0",
       [] {
         auto* s = new QXI_SplashPtclSys;
         s->count.Set(kHuge);
         s->useSector.Set(1);
         s->sectorEmitter.radius.Set(kHuge);
         s->speed.Set(kHuge);
         return s;
       }},
      {"stream: an area of no size, lifetime 0",
       [] {
         auto* s = new DS_StreamPtclSys;
         s->counter.rate.Set(kHuge);
         s->scatter.Set(kHuge);
         return s;
       }},
      {"vortex: huge arms, no radial speed",
       [] {
         auto* s = new QXI_VortexPtclSys;
         s->counter.rate.Set(kHuge);
         s->arms.Set(kHuge);
         s->armWidth.Set(kHuge);
         s->armTurn.Set(kHuge);
         s->swirl.Set(kHuge);
         s->radiusLimit.Set(kHuge);
         return s;
       }},
      {"rain: a pane of no size, a huge jitter and size",
       [] {
         auto* s = new DS_RainOnGlass;
         s->emitter.counter.rate.Set(kHuge);
         s->params.startAngleSpread.Set(kHuge);
         s->params.size.Set(kHuge);
         s->Attach(nullptr);
         return s;
       }},
      {"rays: a window of no size, a huge count, life 0",
       [] {
         auto* s = new DS_RayOfLight;
         s->count.Set(kHuge);
         s->width.Set(kHuge);
         s->drift.Set(kHuge);
         return s;
       }},
      {"field: no points, a huge fill, lifetime 0",
       [] {
         auto* s = new QXI_FieldPtclSys;
         s->fill.Set(kHuge);
         return s;
       }},
      // A stored drag this strong once drove the particles to inf, then NaN.
      {"fountain: drag 0xFFFFFFFF under gravity",
       [] {
         auto* s = DraggedFountain<QXI_FontainPtclSys>(kHuge);
         s->params.flags = ParticleSystemParams::kGravity;
         s->params.gravityDirection.Set(1);
         s->params.gravity.Set(kHuge);
         return s;
       }},
      {"fountain: drag 20000", [] { return DraggedFountain<QXI_FontainPtclSys>(20000); }},
      {"smoke: a wind of any pull",
       [] {
         auto* s = DraggedFountain<DS_PtclSmoke>(kHuge);
         s->wind.Set(kHuge);
         return s;
       }},
      {"wanderers: a huge count in an area of no size",
       [] {
         auto* s = new QXI_BrownAnimation;
         s->count.Set(kHuge);
         s->stepScale.Set(kHuge);
         s->turnRate.Set(kHuge);
         s->Attach(nullptr);
         return s;
       }},
  };
  std::vector<DX_V::PCT> vertices(4 * kMaxQuads);
  // Checks the positions and texture coordinates of the first four vertices of each written quad
  // for inf or NaN; colours are not checked.
  const auto expectFinite = [&](uint32_t quads) {
    for (uint32_t i = 0; i < 4 * quads; ++i) {
      const DX_V::PCT& v = vertices[i];
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.u) &&
                  std::isfinite(v.v))
          << "vertex " << i;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QXI_ParticleSystemCtrl> system(c.make());
    // Each system gets one texture set and a nonzero size before Restart, so WriteQuads has
    // something to write.
    system->params.textureSets.emplace_back();
    if (system->params.size.Value() == 0) system->params.size.Set(4);
    system->Restart();
    // Five steps at absolute times 0.1 to 0.5 s, checking the live count and the quads after each
    // one.
    for (int i = 1; i <= 5; ++i) {
      system->Update(0.1f * static_cast<float>(i));
      EXPECT_LE(system->particles.size(), kMaxLiveParticles);
      expectFinite(system->params.WriteQuads(vertices.data(), kMaxQuads, system->particles));
    }
    // Rays also write their own quads, three per ray, and the count returned must match the live
    // list.
    if (auto* ray = dynamic_cast<DS_RayOfLight*>(system.get())) {
      const uint32_t rays = ray->WriteRayQuads(vertices.data(), DS_RayOfLight::kMaxRays);
      EXPECT_EQ(rays, ray->particles.size());
      expectFinite(3 * rays);
    }
  }
}

}  // namespace
