/*
 * Tests the particle generators with gtest. The tests cover the base clock and trail emission, the
 * colour, quad and sprite helpers, origin emission and origin actions, then the smoke,
 * falling-star and simple firework generators, extreme property values, and a steady-state
 * allocation check. Most tests set properties through Set and install a timeline with UseTimeline.
 * They then either call one emission method with a hand-set clock, or wrap the generator in
 * Running, whose Update drives it and fills the sprite layers of a DS_ParticlesObj. Each
 * particle's Apply steps the processes attached to it and returns false once the particle dies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/timing/timing.h"
#include "generator_fixtures.h"
#include "objects/generators/falling_stars.h"
#include "objects/generators/firework.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/smoke.h"
#include "steady_fireworks.h"
#include "support/allocation_counter.h"

namespace {

using namespace generator_fixtures;

using GeneratorBehaviourTest = GeneratorTest;

// The base alone, drawing nothing.
class TestGenerator : public DS_ParticleGenerator {
 public:
  // Empty drawing and binding leave only the base class's clock, trail and emission logic under
  // test.
  void Draw(DS_ABRender&, DS_ParticlesObj&) override {}
  void BindRenderObject(DS_ParticlesObj&) override {}
  DS_ParticleGenerator* Clone() const override { return new TestGenerator(*this); }
};

// An origin generator whose particles only age.
class TestOrigins : public DS_ParticleOriginGenerator {
 public:
  // Origins here carry only the actions the base class gives them, so tests can count what is
  // emitted without anything being drawn.
  void Draw(DS_ABRender&, DS_ParticlesObj&) override {}
  DS_ParticleGenerator* Clone() const override { return new TestOrigins(*this); }
};

// True only when all three coordinates are finite. Used to check vertex buffers after degenerate
// inputs such as zero life or huge counts.
bool Finite(const DX_V::PCT& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// ---- clock, trails, colours --------------------------------------------------------------

TEST_F(GeneratorBehaviourTest, TheClockStepsByTheCappedTimeTimesTheSpeed) {
  // speed is the value passed to Set, first and second are the two times passed to Advance, and
  // step is the expected clock step after the second call. Speed 50 turns a 0.1 s gap into a 0.1
  // step, so 50 is normal speed. A 5 s jump is capped to 0.2, speed 100 doubles that to 0.4, and
  // going backward or NaN gives 0.
  struct Case {
    const char* what;
    unsigned speed;
    float first, second, step;
  };
  // A NaN time must give a zero step rather than spreading NaN into localTime.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"a small step", 50, 1.0f, 1.1f, 0.1f},  {"backward", 50, 3.0f, 2.0f, 0.0f},
      {"a jump of 5 s", 50, 1.0f, 6.0f, 0.2f}, {"a jump of 5 s at speed 2", 100, 1.0f, 6.0f, 0.4f},
      {"not a number", 50, 1.0f, nan, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh generator for each case keeps one case's clock state out of the next.
    TestGenerator gen;
    gen.speed.Set(c.speed);
    DS_ParticlesObj object(new TestGenerator);
    // The first Advance only sets the clock's reference time; the checks apply to the second call.
    gen.Advance(c.first, object);
    const float local = gen.clock.localTime;
    gen.Advance(c.second, object);
    EXPECT_NEAR(gen.clock.step, c.step, 1e-6);
    // localTime must grow by exactly the step just taken, including a step of zero.
    EXPECT_NEAR(gen.clock.localTime, local + c.step, 1e-6);
  }
}

TEST_F(GeneratorBehaviourTest, TrailsLieEvenlyBetweenTheLastAndTheCurrentPosition) {
  TestGenerator gen;
  // The count per call is the truncated product of the trail rate and the time gathered since the
  // last emission. The message below implies a rate of 30 per second.
  gen.trailEnabled.Set(1);
  gen.trailLife.Set(2);
  gen.mainParticles.emplace_back(D3DXVECTOR3(0, 0, 0));
  gen.mainParticles[0].channels[kOpacityChannel] = 0.6f;
  gen.mainParticles[0].position = D3DXVECTOR3(40, -8, 4);
  // 1/60 s at 30 per second is 0.5, which truncates to 0.
  gen.EmitTrailParticles(1 / 60.0f);
  EXPECT_TRUE(gen.trailParticles.empty()) << "trunc(30 / 60) = 0";
  EXPECT_EQ(gen.mainParticles[0].start, D3DXVECTOR3(0, 0, 0)) << "nothing emitted, nothing moves up";
  // 3/60 s has now gathered, giving 1.5, so one particle is emitted. It lands at position 1 of 2
  // along the move from (0,0,0) to (40,-8,4).
  gen.EmitTrailParticles(2 / 60.0f);
  ASSERT_EQ(gen.trailParticles.size(), 1u) << "the elapsed time accumulated";
  EXPECT_EQ(gen.trailParticles[0].position, D3DXVECTOR3(20, -4, 2));
  // After an emission the start point moves up to the current position, so the next batch spans
  // only the new movement.
  EXPECT_EQ(gen.mainParticles[0].start, gen.mainParticles[0].position);

  gen.trailParticles.clear();
  gen.mainParticles[0].position = D3DXVECTOR3(80, -8, 4);
  // Clearing lastEvent drops the gathered time, so the count comes from this call's 0.1 s alone:
  // 30 × 0.1 = 3. The three particles sit at k/4 of the way from 40 to 80 on x, for k = 1 to 3.
  gen.trailRate.lastEvent = 0;
  gen.EmitTrailParticles(0.1f);
  ASSERT_EQ(gen.trailParticles.size(), 3u);
  EXPECT_EQ(gen.trailParticles[0].position, D3DXVECTOR3(50, -8, 4));
  EXPECT_EQ(gen.trailParticles[1].position, D3DXVECTOR3(60, -8, 4));
  EXPECT_EQ(gen.trailParticles[2].position, D3DXVECTOR3(70, -8, 4));

  // A trail particle starts at its parent's opacity, fades by 1 over its life and dies then.
  GenParticle& trail = gen.trailParticles[0];
  EXPECT_FLOAT_EQ(trail.channels[kOpacityChannel], 0.6f);
  // trailLife 2 gives a fade of 0.5 per second, so one second takes 0.6 down to 0.1. The next
  // second ends the life and Apply returns false.
  EXPECT_TRUE(trail.Apply(1.0f));
  EXPECT_FLOAT_EQ(trail.channels[kOpacityChannel], 0.1f);
  EXPECT_FALSE(trail.Apply(1.0f));

  // With trails disabled, even a 10 s span emits nothing.
  gen.trailEnabled.Set(0);
  gen.trailParticles.clear();
  gen.EmitTrailParticles(10.0f);
  EXPECT_TRUE(gen.trailParticles.empty());
}

// Inputs are clamped to [0, 1], NaN becomes 0, and the result is the value times 255, rounded. For
// example, 0.5 gives 127.5, which rounds to 128, and 0.999 gives 254.7, which rounds to 255.
TEST(GeneratorColourTest, FractionsBecomeSaturatedRoundedBytes) {
  struct Case {
    float v;
    unsigned char byte;
  };
  const Case cases[] = {{1.3f, 255}, {1.0f, 255}, {-0.2f, 0},  {0.0f, 0},    {std::nanf(""), 0},
                        {0.5f, 128}, {0.2f, 51},  {0.4f, 102}, {0.999f, 255}};
  for (const Case& c : cases) EXPECT_EQ(FractionToByte(c.v), c.byte) << c.v;
  SmartCOLORREF colour;
  colour.Set(0x00336699);       // red 0x99, green 0x66, blue 0x33
  colour.transparency.Set(20);  // alpha 204
  // Alpha 204 × 0.5 = 102 = 0x66. The result is packed as alpha, red, green, blue, the reverse
  // byte order of the COLORREF's blue, green, red.
  EXPECT_EQ(GeneratorColour(colour, 0.5f), 0x66996633u);
  EXPECT_EQ(GeneratorColour(colour, 2.0f), 0xFF996633u) << "opacity above 1 is opaque";
}

TEST(GeneratorQuadTest, CornerAndSegmentQuads) {
  SpriteQuad corner;
  // The arguments are corner x, corner y, depth, width and height, as the bounds checks below
  // show.
  MakeCornerSpriteQuad(corner, 10, 20, 3, 8, 4);
  const FloatRect r = QuadBounds(corner);
  EXPECT_EQ(r.x, 10.0f);
  EXPECT_EQ(r.y, 20.0f);
  EXPECT_EQ(r.width, 8.0f);
  EXPECT_EQ(r.height, 4.0f);
  EXPECT_EQ(corner[1].x, 10.0f) << "vertex 1 is the top-left corner";
  EXPECT_EQ(corner[1].z, 3.0f);

  // A piece 10 long along +x, 4 wide at its start and 2 at its end: n = (0, 0.5, 0).
  SpriteQuad segment;
  segment[0].u = 0.25f;  // texture coordinates are the caller's
  // The arguments are start (1,1,0), direction (10,0,0), start width 4, end width 2 and length 10.
  // The start edge is y ± 2, giving 3 and -1. The end edge sits at x 11 with y at 1 ± 1, giving 2
  // and 0. The colour becomes opaque white and u, v are left alone.
  MakeSegmentSpriteQuad(segment, D3DXVECTOR3(1, 1, 0), D3DXVECTOR3(10, 0, 0), 4, 2, 10);
  const float expected[4][2] = {{1, 3}, {1, -1}, {11, 2}, {11, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(segment[i].x, expected[i][0]) << i;
    EXPECT_EQ(segment[i].y, expected[i][1]) << i;
    EXPECT_EQ(segment[i].colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(segment[0].u, 0.25f);
}

// Layer 0 holds two sprites and layer 1 holds one. Base size 10 times the size channel 2 gives a
// 20-pixel square centred on (100, 50), so its corner is at (90, 40).
TEST_F(GeneratorBehaviourTest, SpriteWritersPlaceSizeTurnAndColour) {
  DS_ParticlesObj object(new TestGenerator);
  object.SetLayerCount(2);
  object.SetLayerSize(0, 2);
  object.SetLayerSize(1, 1);
  SmartCOLORREF colour;
  GenParticle p(D3DXVECTOR3(100, 50, 2));
  p.channels[kSizeChannel] = 2;
  p.channels[kOpacityChannel] = 0.5f;
  p.channels[kSpinChannel] = D3DX_PI / 2;
  SetParticleSprite(object, 1, 0, p, 10, 0.5f, colour);
  const SpriteLayer& straight = object.Layer(1);
  EXPECT_EQ(straight.rects[0].x, 90.0f);
  EXPECT_EQ(straight.rects[0].y, 40.0f);
  EXPECT_EQ(straight.rects[0].width, 20.0f);
  EXPECT_EQ(straight.vertices[1].x, 90.0f) << "vertex 1 is the top-left corner";
  EXPECT_EQ(straight.vertices[1].y, 40.0f);
  EXPECT_EQ(straight.vertices[1].u, 0.0f);
  EXPECT_EQ(straight.vertices[2].v, 1.0f);
  // A default colour times opacity 0.5 times the 0.5 argument gives 0.25 × 255 = 63.75, which
  // becomes 64 = 0x40.
  EXPECT_EQ(straight.vertices[3].colour, 0x40FFFFFFu) << "0.5 x 0.5 of alpha 255";

  // A quarter turn of a 2 x (10 by 4) sprite stands 8 wide and 20 high.
  SetRotatedParticleSprite(object, 1, p, 10, 4, 1.0f, colour);
  const FloatRect r = object.Layer(0).rects[1];
  EXPECT_NEAR(r.width, 8.0f, 1e-4);
  EXPECT_NEAR(r.height, 20.0f, 1e-4);
  EXPECT_NEAR(r.x, 96.0f, 1e-4);

  // An index past the layer's size is ignored; rectangles come layer by layer.
  SetParticleSprite(object, 1, 1, p, 10, 1, colour);
  std::vector<FloatRect> rects;
  object.CollectScreenRects(rects);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].width, 0.0f) << "sprite 0 of layer 0 was not written";
  EXPECT_EQ(rects[2].x, 90.0f);
  // Only layers 0 and 1 exist, so locking layer 2 fails.
  EXPECT_FALSE(object.LockLayer(2));
}

// ---- origin emission ---------------------------------------------------------------------

TEST_F(GeneratorBehaviourTest, OriginsLeaveAtTheRateTimesTheTimeline) {
  // 250 steps of 0.02 s make 5 s. At rate 10 per second scaled by the timeline value, that gives
  // 50, 25 and 0 origins.
  struct Case {
    float timeline;
    int expected;
  };
  for (const Case& c : {Case{1.0f, 50}, Case{0.5f, 25}, Case{0.0f, 0}}) {
    SCOPED_TRACE(testing::Message() << "timeline " << c.timeline);
    TestOrigins gen;
    gen.emissionRate.Set(10);
    // A 40 s life keeps every emitted origin alive, so the count equals the number emitted.
    gen.originLife.Set(1000);  // 40 s
    UseTimeline(gen.timing, 0, c.timeline);
    DS_ParticlesObj object(new TestGenerator);
    int emitted = 0;
    for (int i = 1; i <= 250; ++i) gen.Advance(i * 0.02f, object);
    emitted = static_cast<int>(gen.origins.size());
    // The tolerance of 1 covers the leftover fraction of an emission.
    EXPECT_NEAR(emitted, c.expected, 1);
  }
}

// One long first step must not release its whole 0.35 s worth of origins. One origin leaves and
// the fraction 0.1 stays in emission for later steps.
TEST_F(GeneratorBehaviourTest, ALongStepIsCappedAndTheRemainderKept) {
  TestOrigins gen;
  gen.emissionRate.Set(10);
  gen.originLife.Set(1000);
  UseTimeline(gen.timing, 0, 1.0f);
  DS_ParticlesObj object(new TestGenerator);
  gen.Advance(0.35f, object);
  EXPECT_EQ(gen.origins.size(), 1u);
  EXPECT_FLOAT_EQ(gen.emission, 0.1f);
  const OriginParticle& o = gen.origins[0];
  // originLife 1000 maps to 40 s, the same scale as smoke's 50 to 2 s.
  EXPECT_FLOAT_EQ(o.life, 40.0f);
  EXPECT_EQ(o.position, gen.origin.Value());
  EXPECT_NEAR(D3DXVec3Length(&o.velocity), 100.0f, 1e-3);
}

// A minute at timeline value 0 must not pile up emission. After the value turns to 1, a 1/60 s
// step may release at most one origin.
TEST_F(GeneratorBehaviourTest, NoBurstAfterAPause) {
  TestOrigins gen;
  gen.emissionRate.Set(10);
  gen.originLife.Set(1000);
  CycleTimeline& timeline = UseTimeline(gen.timing, 0, 0.0f);
  DS_ParticlesObj object(new TestGenerator);
  for (int i = 1; i <= 600; ++i) gen.Advance(i * 0.1f, object);
  EXPECT_TRUE(gen.origins.empty());
  timeline.value = 1;
  gen.Advance(60.0f + 1 / 60.0f, object);
  EXPECT_LE(gen.origins.size(), 1u);
}

// Negative, infinite and NaN values emit nothing and must not poison the emission total. Once the
// value is 1, the next 0.2 s step releases exactly one origin.
TEST_F(GeneratorBehaviourTest, TimelineValuesThatAreNotPositiveAndFiniteEmitNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float value : {-1.0f, inf, std::nanf("")}) {
    SCOPED_TRACE(value);
    TestOrigins gen;
    gen.emissionRate.Set(10);
    gen.originLife.Set(1000);
    CycleTimeline& timeline = UseTimeline(gen.timing, 0, value);
    DS_ParticlesObj object(new TestGenerator);
    for (int i = 1; i <= 5; ++i) gen.Advance(i * 0.1f, object);
    EXPECT_TRUE(gen.origins.empty());
    timeline.value = 1;
    gen.Advance(0.7f, object);
    EXPECT_EQ(gen.origins.size(), 1u) << "emission goes on once the value is sound";
  }
}

// These actions act on an origin directly, outside any generator.
TEST_F(GeneratorBehaviourTest, OriginActionsMoveGrowFadeAndTurn) {
  OriginParticle p;
  p.position = D3DXVECTOR3(0, 0, 0);
  p.velocity = D3DXVECTOR3(10, 0, 0);
  p.acceleration = D3DXVECTOR3(0, 4, 0);
  p.life = 1.0f;
  p.opacity = 0.5f;
  p.sizeFactor = 1;
  p.firstAxis = D3DXVECTOR3(1, 0, 0);
  p.secondAxis = D3DXVECTOR3(0, 1, 0);
  const float grow[1] = {2}, fadeIn[2] = {1, 0.5f}, fadeOut[2] = {3, 0.5f}, spin[1] = {90};
  // Position gains v·t + a·t²/2, which is 10 × 0.5 on x and 4 × 0.25 / 2 = 0.5 on y. Velocity
  // gains a·t = 2 on y.
  OriginKinematic(p, 0.5f, nullptr);
  EXPECT_EQ(p.position, D3DXVECTOR3(5, 0.5f, 0));
  EXPECT_EQ(p.velocity, D3DXVECTOR3(10, 2, 0));
  // With a parameter of 2, sizeFactor rises by 2 per second, so 1 + 2 × 0.5 = 2.
  OriginGrow(p, 0.5f, grow);
  EXPECT_EQ(p.sizeFactor, 2.0f);
  OriginFadeInWhile(p, 0.5f, fadeIn);
  OriginFadeOutBelow(p, 0.5f, fadeOut);
  EXPECT_EQ(p.opacity, 1.0f) << "life 1 is above 0.5: fades in, not out";
  p.life = 0.25f;
  OriginFadeInWhile(p, 0.5f, fadeIn);
  // At life 0.25 only the fade-out acts, at 3 per second: 1 − 3 × 0.1 = 0.7.
  OriginFadeOutBelow(p, 0.1f, fadeOut);
  EXPECT_FLOAT_EQ(p.opacity, 0.7f);
  // 90 degrees per second for one second turns (1,0,0) into (0,1,0) and (0,1,0) into (-1,0,0).
  OriginSpin(p, 1.0f, spin);
  EXPECT_NEAR(p.firstAxis.y, 1.0f, 1e-6);
  EXPECT_NEAR(p.secondAxis.x, -1.0f, 1e-6);
}

// ---- smoke -------------------------------------------------------------------------------

DS_Smoke MakeSmoke() {
  DS_Smoke smoke;
  smoke.keepId = true;
  smoke.emissionRate.Set(10);
  smoke.originLife.Set(50);  // 2 s
  smoke.size.Set(20);
  smoke.origin.Value() = D3DXVECTOR3(100, 80, 0);
  smoke.wind.Set(50);
  return smoke;
}

// Constructing Running develops the smoke in advance, about two seconds of puffs, but writes no
// sprites. The first Update then writes one sprite per puff.
TEST_F(GeneratorBehaviourTest, SmokeIsDevelopedAtOnceAndDiesOutWithoutItsTimeline) {
  DS_Smoke smoke = MakeSmoke();
  UseTimeline(smoke.timing, 0, 0.0f);
  Running<DS_Smoke> run(smoke);
  EXPECT_TRUE(run.gen().origins.empty()) << "nothing emitted in the pre-run at timeline 0";

  DS_Smoke lit = MakeSmoke();
  UseTimeline(lit.timing, 0, 1.0f);
  Running<DS_Smoke> developed(lit);
  const size_t puffs = developed.gen().origins.size();
  EXPECT_GE(puffs, 18u) << "two seconds of smoke at 10 per second";
  EXPECT_LE(puffs, 21u);
  EXPECT_EQ(developed.object->Layer(0).count, 0u) << "the pre-run writes no sprites";
  developed.Update(0.1f);
  EXPECT_EQ(developed.object->Layer(0).count, developed.gen().origins.size());

  // The timeline goes off: the puffs age out and the layer is emptied.
  static_cast<CycleTimeline*>(developed.gen().timing.Current())->value = 0;
  for (int i = 2; i <= 30; ++i) developed.Update(0.1f * i);
  EXPECT_TRUE(developed.gen().origins.empty());
  EXPECT_EQ(developed.object->Layer(0).count, 0u);
}

TEST_F(GeneratorBehaviourTest, APuffGrowsFadesAndDriftsWithTheWind) {
  struct Case {
    unsigned wind;
    float acceleration;
  };
  // Wind 50 gives zero horizontal acceleration, and wind 0 gives -100.
  for (const Case& c : {Case{50, 0.0f}, Case{0, -100.0f}}) {
    SCOPED_TRACE(testing::Message() << "wind " << c.wind);
    DS_Smoke smoke = MakeSmoke();
    smoke.wind.Set(c.wind);
    UseTimeline(smoke.timing, 0, 1.0f);
    OriginParticle puff;
    smoke.CreateOrigin(puff);
    EXPECT_EQ(puff.acceleration.x, c.acceleration);
    EXPECT_EQ(puff.sizeFactor, 0.5f);
    EXPECT_EQ(puff.opacity, 0.0f);
    ASSERT_EQ(puff.actions.size(), 5u);
    const D3DXVECTOR3 v = puff.velocity;
    smoke.origins.push_back(puff);
    // After 0.2 s, sizeFactor is 0.5 + 0.2 × 0.5 = 0.6. x follows x0 + v·t + a·t²/2, where 0.2² /
    // 2 = 0.02.
    smoke.UpdateOrigins(0.2f);
    const OriginParticle& p = smoke.origins[0];
    EXPECT_FLOAT_EQ(p.sizeFactor, 0.6f) << "from 0.5 to 1.5 over 2 s";
    EXPECT_FLOAT_EQ(p.opacity, 0.8f) << "(5 T - 1) per second in the first fifth";
    EXPECT_NEAR(p.position.x, 100 + v.x * 0.2f + c.acceleration * 0.02f, 1e-3);
    EXPECT_NEAR(D3DXVec3Length(&p.firstAxis), 1.0f, 1e-5);
  }
}

// With a life of 0, at most one puff exists at a time and every vertex must stay finite.
TEST_F(GeneratorBehaviourTest, BrightPuffsClampAndLifelessPuffsStayFinite) {
  DS_Smoke smoke = MakeSmoke();
  smoke.originLife.Set(0);
  UseTimeline(smoke.timing, 0, 1.0f);
  Running<DS_Smoke> run(smoke);
  for (int i = 1; i <= 20; ++i) {
    run.Update(i * 0.05f);
    EXPECT_LE(run.gen().origins.size(), 1u);
    const SpriteLayer& layer = run.object->Layer(0);
    for (uint32_t v = 0; v < 4 * layer.count; ++v) ASSERT_TRUE(Finite(layer.vertices[v]));
  }
  // The previous Update was at 20 × 0.05 = 1.0, so this call takes a zero step.
  run.Update(1.0f);  // a zero step
  const SpriteLayer& layer = run.object->Layer(0);
  for (uint32_t v = 0; v < 4 * layer.count; ++v) ASSERT_TRUE(Finite(layer.vertices[v]));

  // Transparency 0 times opacity 1.7 must clamp to alpha 255. Rate 0 leaves the injected puff as
  // the only sprite.
  DS_Smoke bright = MakeSmoke();
  bright.colourA.transparency.Set(0);
  UseTimeline(bright.timing, 0, 1.0f);
  Running<DS_Smoke> lit(bright);
  lit.gen().origins.resize(1);
  lit.gen().origins[0].opacity = 1.7f;
  lit.gen().origins[0].life = 100;
  lit.gen().emissionRate.Set(0);
  lit.Update(0.01f);
  EXPECT_EQ(lit.object->Layer(0).vertices[0].colour >> 24, 255u);
}

// ---- falling stars -----------------------------------------------------------------------

DS_FallingStars MakeStars() {
  DS_FallingStars stars;
  stars.starRate.Set(25);   // 0.5 per second
  stars.fallSpeed.Set(10);  // 80 pixels per second
  stars.fallDirection.Set(270);
  stars.starSize.Set(8);
  stars.fadeInTime.Set(50);
  stars.holdTime.Set(100);
  stars.fadeOutTime.Set(50);
  return stars;
}

// The clock is stepped by hand at 1/60 s. EmitStars acts only once a rate event has occurred,
// which takes 120 frames, or 2 s, at 0.5 per second.
TEST_F(GeneratorBehaviourTest, StarsComeInPairsOfExpectedCountsOnceEnoughTimePassed) {
  DS_FallingStars stars = MakeStars();
  stars.region.SetCentered(D3DXVECTOR3(100, 50, 0), 200, 100);
  int frame = 0;
  while (stars.starRate.lastEvent == 0 && frame < 200) {
    ++frame;
    stars.clock.localTime = frame / 60.0f;
    stars.EmitStars();
    if (stars.starRate.lastEvent == 0) {
      ASSERT_TRUE(stars.mainParticles.empty()) << "k = 0 draws no star";
    }
  }
  EXPECT_EQ(frame, 120) << "two seconds at 0.5 per second";
  EXPECT_LE(stars.mainParticles.size(), 2u);

  // Over many counts each gives 0, 1 or 2 stars, inside the region.
  for (int i = 0; i < 60; ++i) {
    const size_t before = stars.mainParticles.size();
    frame += 120;
    stars.clock.localTime = frame / 60.0f;
    stars.EmitStars();
    ASSERT_LE(stars.mainParticles.size() - before, 2u);
  }
  // 60 events averaging about one star each should leave well over 30.
  EXPECT_GT(stars.mainParticles.size(), 30u);
  for (const GenParticle& star : stars.mainParticles) {
    EXPECT_GE(star.position.x, 0.0f);
    EXPECT_LE(star.position.x, 200.0f);
    EXPECT_GE(star.position.y, 0.0f);
    EXPECT_LE(star.position.y, 100.0f);
  }
}

// The test replays the generator's rand draws for the first star: the count, y, x, a rotation and
// a spin sign. This only works if EmitStars draws them in that order right after srand.
TEST_F(GeneratorBehaviourTest, AStarFadesInHoldsFadesOutAndTurnsByItsDraw) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    DS_FallingStars stars = MakeStars();
    stars.starRate.Set(50000);                                     // a count of many
    stars.region.SetCentered(D3DXVECTOR3(100, 50, 0), -200, 100);  // corner 3 left of corner 0
    stars.clock.localTime = 1;
    std::srand(seed);
    stars.EmitStars();
    std::srand(seed);
    // At this rate the count per event runs from 0 to 2000.
    const int k = std::rand() % 2001;
    ASSERT_EQ(static_cast<int>(stars.mainParticles.size()), k);
    if (k == 0) continue;
    const float y = std::rand() / 32767.0f * 100;
    // A negative region width puts x at 200 − 200·r.
    const float x = std::rand() / 32767.0f * -200 + 200;  // corner 3 left of corner 0
    std::rand();                                          // rotation
    const float sign = std::rand() % 2 != 0 ? -1.0f : 1.0f;

    GenParticle star = stars.mainParticles[0];
    EXPECT_NEAR(star.position.x, x, 1e-3);
    EXPECT_NEAR(star.position.y, y, 1e-3);
    EXPECT_EQ(star.channels[kOpacityChannel], 0.0f);
    const float spin = star.channels[kSpinChannel];
    const D3DXVECTOR3 start = star.position;
    EXPECT_TRUE(star.Apply(0.5f));
    // The spin rate is the fall speed times 0.002 per second, with the drawn sign.
    EXPECT_NEAR(star.channels[kSpinChannel] - spin, sign * 80 * 0.002f * 0.5f, 1e-5);
    // 80 pixels per second for 0.5 s is 40 down the screen.
    EXPECT_NEAR(star.position.y - start.y, 40.0f, 1e-3) << "270 degrees moves down the screen";
    EXPECT_FLOAT_EQ(star.channels[kOpacityChannel], 1.0f);
    // The star is now 0.5 s into its life. One second of hold keeps opacity at 1, a further 0.25 s
    // of the 0.5 s fade-out halves it, and the last 0.25 s ends it.
    EXPECT_TRUE(star.Apply(1.0f));
    EXPECT_FLOAT_EQ(star.channels[kOpacityChannel], 1.0f) << "held";
    EXPECT_TRUE(star.Apply(0.25f));
    EXPECT_FLOAT_EQ(star.channels[kOpacityChannel], 0.5f);
    EXPECT_FALSE(star.Apply(0.25f)) << "removed at fade-in + hold + fade-out";
  }
}

// With all three times at zero, each star dies on the first Update after its birth. After the rate
// drops to 0, both the star and glow layers are empty.
TEST_F(GeneratorBehaviourTest, StarsWithoutTimesGoOnTheirFirstUpdate) {
  DS_FallingStars stars = MakeStars();
  stars.fadeInTime.Set(0);
  stars.holdTime.Set(0);
  stars.fadeOutTime.Set(0);
  stars.starRate.Set(5000);
  stars.keepId = false;
  UseTimeline(stars.timing, 0, 1.0f);
  Running<DS_FallingStars> run(stars);
  ASSERT_EQ(run.object->LayerCount(), 4u);
  // The test expects the region to cover the scene, with its far corner at (200, 100).
  EXPECT_EQ(run.gen().region.corners[3].Value(), D3DXVECTOR3(200, 100, 0)) << "the region covers the scene";
  run.Update(0.1f);
  run.Update(0.2f);
  const size_t born = run.gen().mainParticles.size();
  run.gen().starRate.Set(0);
  run.Update(0.3f);
  EXPECT_TRUE(run.gen().mainParticles.empty()) << born << " stars were born";
  EXPECT_EQ(run.object->Layer(0).count, 0u);
  EXPECT_EQ(run.object->Layer(2).count, 0u);
}

// Layer 0 holds stars in colour A at the star size and layer 2 their glows in colour B at twice
// that. Layer 1 holds trails at half size and layer 3 their glows at twice the trail size.
TEST_F(GeneratorBehaviourTest, StarSpritesGoIntoFourLayers) {
  DS_FallingStars stars = MakeStars();
  stars.trailEnabled.Set(1);
  stars.trailSize.Set(50);  // half the star
  stars.glowScale.Set(25);  // twice the sprite
  stars.colourA.Set(0x000000FF);
  stars.colourB.Set(0x0000FF00);
  UseTimeline(stars.timing, 0, 1.0f);
  Running<DS_FallingStars> run(stars);
  GenParticle star(D3DXVECTOR3(50, 50, 0));
  star.channels[kOpacityChannel] = 1;
  // A fast downward velocity moves the star far enough in 0.1 s to emit trails.
  star.Add<PKinetic>(D3DXVECTOR3(0, 600, 0), D3DXVECTOR3(0, 0, 0));
  run.gen().mainParticles.push_back(star);
  run.Update(0.1f);
  DS_ParticlesObj& o = *run.object;
  ASSERT_EQ(o.Layer(0).count, 1u);
  ASSERT_EQ(o.Layer(2).count, 1u);
  const size_t trails = run.gen().trailParticles.size();
  EXPECT_GT(trails, 0u);
  EXPECT_EQ(o.Layer(1).count, trails);
  EXPECT_EQ(o.Layer(3).count, trails);
  EXPECT_NEAR(o.Layer(0).rects[0].height, 8.0f, 1e-4);
  // COLORREF 0x000000FF is red in its low byte, which appears as 0xFFFF0000 in the vertex's alpha,
  // red, green, blue order.
  EXPECT_EQ(o.Layer(0).vertices[0].colour, 0xFFFF0000u) << "colour A";
  EXPECT_NEAR(o.Layer(2).rects[0].height, 16.0f, 1e-4);
  EXPECT_EQ(o.Layer(2).vertices[0].colour, 0xFF00FF00u) << "colour B";
  EXPECT_NEAR(o.Layer(1).rects[0].height, 4.0f, 1e-4);
  EXPECT_NEAR(o.Layer(3).rects[0].height, 8.0f, 1e-4);
}

// ---- fireworks ---------------------------------------------------------------------------

DS_FireworkSimple MakeFirework() {
  DS_FireworkSimple f;
  f.sparkCount.Set(4);
  f.sparkSize.Set(6);
  f.launchSpeed.Set(25);  // 100 pixels per second
  f.origin.Value() = D3DXVECTOR3(100, 50, 0);
  return f;
}

// The state is stepped by hand. A burst fires at the first fading-in, and no other burst comes
// until the timeline has been off and fades in again, taking the count from 4 to 8.
TEST_F(GeneratorBehaviourTest, ATimelineFiresOneBurstPerCycle) {
  DS_FireworkSimple f = MakeFirework();
  CycleTimeline& timeline = UseTimeline(f.timing, 1, 1.0f);
  timeline.cycle = 2;
  const int states[] = {kTimelineFadingIn, kTimelineOn,       kTimelineFadingOut, kTimelineOff,
                        kTimelineOff,      kTimelineFadingIn, kTimelineOn};
  const size_t counts[] = {4, 4, 4, 4, 4, 8, 8};
  for (size_t i = 0; i < 7; ++i) {
    timeline.state = states[i];
    f.EmitSparks();
    EXPECT_EQ(f.mainParticles.size(), counts[i]) << "frame " << i;
  }
  GenParticle spark = f.mainParticles[0];
  EXPECT_TRUE(spark.Apply(1.0f));
  const D3DXVECTOR3 flown = spark.position - f.origin.Value();
  // A spark flies 100 pixels in its first second and is gone after the next.
  EXPECT_NEAR(D3DXVec3Length(&flown), 100.0f, 1e-3);
  EXPECT_FALSE(spark.Apply(1.0f)) << "a spark lives one cycle";

  DS_FireworkSimple never = MakeFirework();
  // A timeline of the second kind that is never off fires only once across five calls.
  UseTimeline(never.timing, 2, 1.0f);
  for (int i = 0; i < 5; ++i) never.EmitSparks();
  EXPECT_EQ(never.mainParticles.size(), 4u) << "a timeline never off fires once";

  DS_FireworkSimple none = MakeFirework();
  none.sparkCount.Set(0);
  UseTimeline(none.timing, 1, 1.0f);
  none.EmitSparks();
  EXPECT_TRUE(none.mainParticles.empty());
}

// With the first argument 0, sparks leave one at a time every 0.5/N s. Over 1 s of 0.01 s steps, N
// = 4 gives 8 and N = 1 gives 2. N = 0 still gives one spark. Each spark lives 0.5 s.
TEST_F(GeneratorBehaviourTest, WithoutATimelineASparkLeavesEveryHalfSecondOverN) {
  struct Case {
    unsigned n;
    size_t sparks;
  };
  for (const Case& c : {Case{4, 8}, Case{1, 2}, Case{0, 1}}) {
    SCOPED_TRACE(testing::Message() << "N = " << c.n);
    DS_FireworkSimple f = MakeFirework();
    f.sparkCount.Set(c.n);
    UseTimeline(f.timing, 0, 1.0f);
    for (int i = 1; i <= 100; ++i) {
      f.originClock.localTime = i * 0.01f;
      f.EmitSparks();
    }
    EXPECT_EQ(f.mainParticles.size(), c.sparks);
    GenParticle spark = f.mainParticles[0];
    EXPECT_TRUE(spark.Apply(0.25f));
    EXPECT_FALSE(spark.Apply(0.25f)) << "half a second's life";
  }
}

// A trail life of 2 s fades opacity by 0.5 per second from the timeline value 0.25. The size grows
// by 0.5 per second from 1, reaching 1.25 and 1.75. The trail dies at 2 s.
TEST_F(GeneratorBehaviourTest, FireworkTrailsStartAtTheTimelineAndFadeAndGrow) {
  DS_FireworkSimple f = MakeFirework();
  f.trailLife.Set(200);  // 2 s
  f.trailSize.Set(10);   // grows by 1
  UseTimeline(f.timing, 0, 0.25f);
  GenParticle parent;
  parent.channels[kOpacityChannel] = 0.9f;
  GenParticle trail;
  f.AttachProcesses(trail, parent);
  EXPECT_EQ(trail.channels[kOpacityChannel], 0.25f) << "the timeline's value, not the parent's";
  // The life fraction moves first, so both steady changes act from the first step.
  EXPECT_TRUE(trail.Apply(0.5f));
  EXPECT_FLOAT_EQ(trail.channels[kOpacityChannel], 0.0f);
  EXPECT_FLOAT_EQ(trail.channels[kSizeChannel], 1.25f);
  EXPECT_TRUE(trail.Apply(1.0f));
  EXPECT_FLOAT_EQ(trail.channels[kOpacityChannel], -0.5f);
  EXPECT_FLOAT_EQ(trail.channels[kSizeChannel], 1.75f);
  EXPECT_FALSE(trail.Apply(0.5f));
}

// With no count and a distant next launch, only the injected spark and trail are drawn. Update(0)
// writes sprites without stepping the particles.
TEST_F(GeneratorBehaviourTest, FireworkSpritesWeighSparksByTheTimeline) {
  DS_FireworkSimple f = MakeFirework();
  f.glowScale.Set(50);  // 3 x
  UseTimeline(f.timing, 0, 0.5f);
  Running<DS_FireworkSimple> run(f);
  GenParticle spark(D3DXVECTOR3(10, 10, 0)), trail(D3DXVECTOR3(30, 30, 0));
  spark.channels[kSizeChannel] = 2;
  trail.channels[kOpacityChannel] = 0.5f;
  run.gen().sparkCount.Set(0);
  run.gen().nextLaunch = 1000;
  run.gen().mainParticles.push_back(spark);
  run.gen().trailParticles.push_back(trail);
  run.Update(0.0f);
  const DS_ParticlesObj& o = *run.object;
  ASSERT_EQ(o.Layer(0).count, 2u);
  // A spark is 6 × 2 = 12 wide and its glow three times that, 36. The trail is 6 wide and centred
  // at 30, so its x is 27.
  EXPECT_EQ(o.Layer(0).rects[0].width, 12.0f);
  EXPECT_EQ(o.Layer(1).rects[0].width, 36.0f);
  EXPECT_EQ(o.Layer(0).rects[1].x, 27.0f) << "trails follow the sparks";
  EXPECT_EQ(o.Layer(0).vertices[0].colour >> 24, 128u) << "spark: timeline x opacity";
  EXPECT_EQ(o.Layer(0).vertices[4].colour >> 24, 128u) << "trail: its opacity alone";
}

// ---- hostile values ----------------------------------------------------------------------

TEST_F(GeneratorBehaviourTest, HugeRatesAndCountsStayWithinTheCap) {
  DS_Smoke smoke = MakeSmoke();
  smoke.emissionRate.Set(0xFFFFFFFF);
  smoke.originLife.Set(0xFFFFFFFF);
  UseTimeline(smoke.timing, 0, 1.0f);
  Running<DS_Smoke> puffs(smoke);
  puffs.Update(0.1f);
  EXPECT_EQ(puffs.gen().origins.size(), kMaxGeneratorParticles);
  EXPECT_EQ(puffs.object->Layer(0).count, kMaxGeneratorParticles);

  DS_FallingStars stars = MakeStars();
  stars.starRate.Set(0xFFFFFFFF);
  stars.trailEnabled.Set(1);
  stars.trailRate.Set(0xFFFFFFFF);
  stars.holdTime.Set(0xFFFFFFFF);
  UseTimeline(stars.timing, 0, 1.0f);
  Running<DS_FallingStars> sky(stars);
  for (int i = 1; i <= 5; ++i) sky.Update(i * 0.1f);
  EXPECT_LE(sky.gen().ParticleCount(), kMaxGeneratorParticles);
  EXPECT_GT(sky.gen().trailParticles.size(), 0u);

  DS_FireworkSimple f = MakeFirework();
  f.sparkCount.Set(0xFFFFFFFF);
  f.trailEnabled.Set(1);
  f.trailRate.Set(0xFFFFFFFF);
  // Cycle 0 on a cycle timeline must still keep the burst within the cap.
  UseTimeline(f.timing, 1, 1.0f).cycle = 0;
  Running<DS_FireworkSimple> burst(f);
  burst.Update(0.1f);
  EXPECT_EQ(burst.gen().ParticleCount(), kMaxGeneratorParticles);
  burst.Update(0.2f);
  EXPECT_LE(burst.gen().ParticleCount(), kMaxGeneratorParticles);
  const SpriteLayer& layer = burst.object->Layer(0);
  for (uint32_t v = 0; v < 4 * layer.count; ++v) ASSERT_TRUE(Finite(layer.vertices[v]));
}

// A missing image still takes a texture entry, but slot 0 and the out-of-range slots 1 and 7 all
// return null.
TEST_F(GeneratorBehaviourTest, MissingSlotsGiveNoTexture) {
  DS_FallingStars stars = MakeStars();
  stars.images.emplace_back(FileLinkKey{L"missing.dds", 1});
  Running<DS_FallingStars> run(stars);
  EXPECT_EQ(run.gen().textures.size(), 1u);
  for (size_t slot : {0u, 1u, 7u}) EXPECT_EQ(run.gen().SlotTexture(slot), nullptr) << slot;
}

}  // namespace

namespace {

// 600 frames of warm-up bring the particle count to between 8000 and 12000. The counter is created
// only after that, and the 60 frames that follow are expected to allocate nothing.
TEST(GeneratorSteadyStateTest, WarmFireworksAllocateNothing) {
  SteadyFireworks fireworks;
  for (int i = 0; i < 600; ++i) fireworks.Frame();
  EXPECT_GT(fireworks.Particles(), 8000u);
  EXPECT_LT(fireworks.Particles(), 12000u);
  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) fireworks.Frame();
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
