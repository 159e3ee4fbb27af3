/*
 * Tests the two halves of a particle emitter and their pairing. Counters (QXI_EvenImitter,
 * QXI_RndImitter) decide how many particles a time step makes. Geometries (point, circle, sector,
 * rectangle) create and place them, optionally calling a set-up on each. ImitterPair asks the
 * counter for a number and has the geometry make at most the room it is given. Random placement is
 * checked by reseeding srand and replaying, through Draw, the draws the code should make in the
 * same order. kMaxParticlesPerCall caps what one call can return.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "core/math/matrix_routines.h"
#include "particle_fixtures.h"
#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/emitters/imitter_geom.h"
#include "particles_classic/emitters/imitter_pair.h"
#include "particles_classic/emitters/pos_arr_imitter.h"
#include "particles_classic/routines/life_routines.h"
#include "player/render/scene_context.h"

namespace {

using namespace particle_fixtures;

// Maps rand() linearly onto low..high with the divisor the emitters are expected to use, so
// replayed draws match.
float Draw(float low, float high) { return rand() / 32767.0f * (high - low) + low; }

// Start positions in list order.
std::vector<D3DXVECTOR3> Starts(const ParticleList& batch) {
  std::vector<D3DXVECTOR3> starts;
  for (const auto& p : batch) starts.push_back(p->position);
  return starts;
}

void ExpectStarts(const ParticleList& batch, const std::vector<D3DXVECTOR3>& expected, const char* name) {
  const std::vector<D3DXVECTOR3> starts = Starts(batch);
  ASSERT_EQ(starts.size(), expected.size()) << name;
  for (size_t i = 0; i < starts.size(); ++i) {
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(starts[i][k], expected[i][k], 1e-4f) << name << " particle " << i << " axis " << k;
  }
}

// The stored rate is scaled by 0.2: 100 gives 20 per second, one every 0.05 s. A 0.26 s step makes
// 5 and carries 0.01 s. At 60 frames each frame adds a third of a particle, so every third frame
// makes one. A huge rate is cut to the cap on each call with nothing carried.
TEST(CountersTest, EvenCounterCarriesTheFraction) {
  struct Case {
    const char* name;
    unsigned int storedRate;  // x 0.2 per second
    std::vector<float> steps;
    std::vector<int> counts;
    float carry;
  };
  const Case cases[] = {
      {"20 per second, one long step", 100, {0.26f}, {5}, 0.01f},
      {"20 per second at 60 frames",
       100,
       {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f},
       {0, 0, 1, 0, 0, 1},
       0},
      {"rate 0", 0, {0.5f, 0.5f}, {0, 0}, 0},
      {"a huge rate is bounded per call",
       4000000000u,
       {0.2f, 0.2f},
       {kMaxParticlesPerCall, kMaxParticlesPerCall},
       0},
  };
  for (const Case& c : cases) {
    QXI_EvenImitter counter;
    counter.rate.Set(c.storedRate);
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(counter.GetCount(c.steps[i]), c.counts[i]) << c.name << " call " << i;
    EXPECT_NEAR(counter.carry, c.carry, 1e-4f) << c.name;
  }
}

TEST(CountersTest, RandomCounterEmitsAtOnceThenAtRandomIntervals) {
  // The first two interval draws are taken in advance, then the seed is reset so the counter draws
  // the same two.
  srand(11);
  const float first = Draw(0.5f, 1.5f);
  const float second = Draw(0.5f, 1.5f);
  srand(11);
  QXI_RndImitter counter;
  // The first call emits one at once and draws the wait until the next one.
  EXPECT_EQ(counter.GetCount(0.1f), 1);
  EXPECT_FLOAT_EQ(counter.nextEmission, first);
  // The clock reaches 0.1 + first - 0.11 = first - 0.01, just short of the next emission.
  EXPECT_EQ(counter.GetCount(first - 0.1f - 0.01f), 0);
  // A long step releases everything that fell due.
  EXPECT_EQ(counter.GetCount(0.02f + second), 2);
}

// Intervals of zero or below must not loop forever: each call emits one and returns, except a
// first call with no elapsed time, which emits none; a tiny interval is cut to the cap.
TEST(CountersTest, RandomCounterBoundsThatLeaveNoTimeStillEnd) {
  struct Case {
    const char* name;
    float low, high;
    std::vector<float> steps;
    std::vector<int> counts;
  };
  const Case cases[] = {
      {"0 and 0: one on every call", 0, 0, {0.1f, 0.1f, 0}, {1, 1, 1}},
      {"-1 and -1: one, then the call ends", -1, -1, {0.1f, 0.1f}, {1, 1}},
      {"no time yet", 0, 0, {0}, {0}},
      {"a tiny interval is bounded per call", 1e-9f, 1e-9f, {1}, {kMaxParticlesPerCall}},
  };
  for (const Case& c : cases) {
    QXI_RndImitter counter;
    counter.minInterval.Value() = c.low;
    counter.maxInterval.Value() = c.high;
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(counter.GetCount(c.steps[i]), c.counts[i]) << c.name << " call " << i;
  }
}

TEST(GeometriesTest, StartsFollowTheDrawsInOrder) {
  QXI_PointImitter point;
  point.point.Value() = D3DXVECTOR3(3, 4, 5);

  QXI_CircleImitter circle;
  circle.point.Value() = D3DXVECTOR3(100, 50, 0);
  // A diameter of 40 gives start distances of 0..20 from the point.
  circle.diameter = 40;

  QXI_SectorImitter sector;
  sector.point.Value() = D3DXVECTOR3(10, 20, 0);
  // Direction 90 with width 60 makes the angle range 60..120 degrees, at distances of 0..30.
  sector.direction.Set(90);
  sector.width.Set(60);
  sector.radius.Set(30);

  QXI_RectImitter rect;
  rect.quad.corners[0].Value() = D3DXVECTOR3(10, 20, 7);
  // Corners 0 and 3 span the rectangle; starts land at z = 0 despite the corners' z of 7.
  rect.quad.corners[3].Value() = D3DXVECTOR3(30, 60, 7);

  struct Case {
    const char* name;
    QXI_ImetterGeom* geometry;
    std::function<D3DXVECTOR3()> mirror;  // one particle's draws
  };
  const Case cases[] = {
      {"point", &point, [] { return D3DXVECTOR3(3, 4, 5); }},
      {"circle: distance, then angle", &circle,
       [] {
         D3DXVECTOR3 v;
         RandomVectorInAngleRange(&v, Draw(0, 20), 0, 360);
         return D3DXVECTOR3(100, 50, 0) + v;
       }},
      {"sector: distance, then angle about the direction", &sector,
       [] {
         D3DXVECTOR3 v;
         RandomVectorInAngleRange(&v, Draw(0, 30), 60, 120);
         return D3DXVECTOR3(10, 20, 0) + v;
       }},
      {"rectangle: y, then x", &rect,
       [] {
         const float y = Draw(20, 60);
         return D3DXVECTOR3(Draw(10, 30), y, 0);
       }},
  };
  for (const Case& c : cases) {
    // Reseed, compute the four expected starts with the mirrors, then note the next four rand()
    // values, which the set-up must see if it runs only after every start has been drawn.
    srand(3);
    std::vector<D3DXVECTOR3> expected;
    for (int i = 0; i < 4; ++i) expected.push_back(c.mirror());
    std::vector<int> drawsAfterStarts;
    for (int i = 0; i < 4; ++i) drawsAfterStarts.push_back(rand());
    srand(3);
    ExpectStarts(c.geometry->CreateParticles(4), expected, c.name);
    // A set-up is given each particle as it is made, placed, after every start is drawn.
    srand(3);
    std::vector<D3DXVECTOR3> setUpStarts;
    std::vector<int> setUpDraws;
    auto setUp = [&](const DS_SafePtr<ClassicParticle>& p) {
      setUpStarts.push_back(p->position);
      setUpDraws.push_back(rand());
    };
    const ParticleList batch = c.geometry->CreateParticles(4, setUp);
    ExpectStarts(batch, expected, c.name);
    EXPECT_EQ(setUpStarts, Starts(batch)) << c.name;
    EXPECT_EQ(setUpDraws, drawsAfterStarts) << c.name;
    // Zero and negative counts give an empty list, and a request over the cap is cut to exactly
    // the cap.
    EXPECT_TRUE(c.geometry->CreateParticles(0).empty()) << c.name;
    EXPECT_TRUE(c.geometry->CreateParticles(-3).empty()) << c.name;
    EXPECT_EQ(c.geometry->CreateParticles(kMaxParticlesPerCall + 5).size(), size_t(kMaxParticlesPerCall))
        << c.name;
  }
}

TEST(GeometriesTest, DegenerateShapesStartOnTheirCentreOrRay) {
  QXI_CircleImitter circle;
  circle.point.Value() = D3DXVECTOR3(7, 8, 0);
  // The default diameter is 0, so every start is the centre.
  for (const auto& p : circle.CreateParticles(20)) EXPECT_EQ(p->position, D3DXVECTOR3(7, 8, 0));

  // Width 0 at 90 degrees: straight up the screen (negative y).
  QXI_SectorImitter sector;
  sector.direction.Set(90);
  sector.radius.Set(10);
  for (const auto& p : sector.CreateParticles(20)) {
    EXPECT_NEAR(p->position.x, 0, 1e-5f);
    EXPECT_LE(p->position.y, 0);
    EXPECT_GE(p->position.y, -10);
  }
}

// A geometry only places particles: the list holds the only reference and no routine, velocity or
// lifetime is set.
TEST(GeometriesTest, NewParticlesAreOnlyPlaced) {
  QXI_PointImitter point;
  for (const auto& p : point.CreateParticles(2)) {
    EXPECT_EQ(p.RefCount(), 1);
    EXPECT_TRUE(p->routines.empty());
    EXPECT_FALSE(p->controlRoutine);
    EXPECT_EQ(p->velocity, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(p->values[1], 1);
  }
}

TEST(GeometriesTest, CenterOnScreenTakesTheSceneCentreIntoTheHistory) {
  QXI_PointImitter point;
  point.point.Value() = D3DXVECTOR3(1, 2, 3);
  // With no current scene context the point is left as it was.
  SceneContext::MakeCurrent(nullptr);
  point.CenterOnScreen();
  EXPECT_EQ(point.point.Value(), D3DXVECTOR3(1, 2, 3));

  SceneContext context;
  context.SetupProjection(FloatRect{0, 0, 800, 600}, FloatRect{0, 0, 800, 600}, 0);
  SceneContext::MakeCurrent(&context);
  point.CenterOnScreen();
  // Cleared again so later tests see no current context.
  SceneContext::MakeCurrent(nullptr);
  // The 800 x 600 projection puts the centre at (400, 300, 0), and the undo control's cached value
  // follows so the change is in the history.
  EXPECT_EQ(point.point.Value(), D3DXVECTOR3(400, 300, 0));
  EXPECT_EQ(point.point.UndoControl().Cached(), point.point.Value());
}

TEST(ImitterPairTest, EmitsTheCountersNumberOnTheGeometryWithinTheRoom) {
  ImitterPair<QXI_PointImitter, QXI_EvenImitter> pair;
  pair.geometry.point.Value() = D3DXVECTOR3(1, 1, 0);
  // 0.26 s at 20 per second gives 5 and carries 0.01 s, which the next 0.045 s step brings to
  // 0.055 s, enough for one.
  EXPECT_EQ(pair.Emit(0.26f, 100).size(), 5u);
  EXPECT_EQ(pair.Emit(0.045f, 100).size(), 1u);  // the carried 0.01 s completes one
  // Past the room nothing is made; the counter has still counted the whole step.
  EXPECT_EQ(pair.Emit(0.5f, 3).size(), 3u);
  EXPECT_EQ(pair.Emit(0.5f, 0).size(), 0u);
  // The 10 counted in the capped 0.5 s step and the step with room 0 are not owed later: 0.05 s
  // makes just one.
  EXPECT_EQ(pair.Emit(0.05f, 100).size(), 1u);
}

}  // namespace

namespace {

// Systems work on clones: a copied pair's parameters recompute for the copy alone.
TEST(ImitterPairTest, ACopyKeepsItsOwnParameters) {
  // A stored rate of 50 scales to 10 and 100 to 20. Direction 90 turns the copy's unit x to about
  // 0, while the original keeps its default of 1.
  ImitterPair<QXI_SectorImitter, QXI_EvenImitter> original;
  original.counter.rate.Set(50);
  ImitterPair<QXI_SectorImitter, QXI_EvenImitter> copy(original);
  copy.counter.rate.Set(100);
  copy.geometry.direction.Set(90);
  EXPECT_FLOAT_EQ(original.counter.rate.ScaledValue(), 10);
  EXPECT_FLOAT_EQ(copy.counter.rate.ScaledValue(), 20);
  EXPECT_FLOAT_EQ(original.geometry.direction.UnitX().x, 1);
  EXPECT_NEAR(copy.geometry.direction.UnitX().x, 0, 1e-6f);
}

}  // namespace
