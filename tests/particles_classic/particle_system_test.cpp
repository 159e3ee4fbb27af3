#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/math/scalar.h"
#include "particle_fixtures.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/routines/value_routines.h"
#include "particles_classic/system/particle_quads.h"
#include "particles_classic/system/particle_tracer.h"
#include "particles_classic/system/through_space_ctrl.h"
#include "system_fixtures.h"

namespace {

using particle_fixtures::Hold;
using particle_fixtures::NewParticle;
using particle_fixtures::ScriptedRoutine;
using system_fixtures::TestSystem;

// ---- clocks, emission and restart --------------------------------------------------------

TEST(ParticleSystemTest, ClockStepsAreCappedAndNeverNegative) {
  struct Case {
    float time;
    float step;
  };
  // First call 0; a gap of a second counts 0.2; going back restarts at 0.
  const Case cases[] = {{10.0f, 0.0f}, {10.1f, 0.1f}, {11.1f, 0.2f}, {5.0f, 0.0f}, {5.05f, 0.05f}};
  TestSystem system;
  for (const Case& c : cases) {
    system.Update(c.time);
    EXPECT_NEAR(system.steps.back(), c.step, 1e-5f) << c.time;
  }
  // The speed scales the step after the cap.
  system.speed.Set(200);
  system.Update(20.0f);
  EXPECT_NEAR(system.steps.back(), 0.4f, 1e-5f);
}

TEST(ParticleSystemTest, ABatchIsSpreadOverItsStep) {
  TestSystem system;
  std::vector<float> seen;
  system.emit = [&](ParticleList& batch, float) {
    for (int i = 0; i < 4; ++i) {
      AppendNewParticle(batch, D3DXVECTOR3(0, 0, 0))
          ->AddRoutine(Hold(new ScriptedRoutine([&](float step, ClassicParticle&) {
                         seen.push_back(step);
                         return true;
                       })),
                       false);
    }
  };
  system.Emit(0.2f);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FLOAT_EQ(seen[0], 0.0f);
  EXPECT_FLOAT_EQ(seen[1], 0.05f);
  EXPECT_FLOAT_EQ(seen[2], 0.1f);
  EXPECT_FLOAT_EQ(seen[3], 0.15f);
  EXPECT_EQ(system.particles.size(), 4u);
  // The next step advances the live ones by the whole step first.
  seen.clear();
  system.emit = nullptr;
  system.Emit(0.2f);
  EXPECT_EQ(seen, std::vector<float>(4, 0.2f));
}

TEST(ParticleSystemTest, RestartPreRunsOrEmpties) {
  TestSystem continuous;
  continuous.particles.push_back(NewParticle());
  continuous.Restart();
  // Fifty float steps of 0.1 stay just below 5.0, so one more runs.
  EXPECT_EQ(continuous.steps.size(), 51u);
  for (float step : continuous.steps) EXPECT_FLOAT_EQ(step, 0.1f);
  EXPECT_EQ(continuous.particles.size(), 1u);

  TestSystem triggered;
  triggered.timing.Set(kTimingManual);
  triggered.particles.push_back(NewParticle());
  triggered.Restart();
  EXPECT_TRUE(triggered.steps.empty());
  EXPECT_TRUE(triggered.particles.empty());
}

// A pre-run that never ends by its time is cut off.
class EndlessPreRun : public TestSystem {
 public:
  float PreRunTime() const override { return 1e30f; }
};

TEST(ParticleSystemTest, PreRunIsBounded) {
  EndlessPreRun system;
  system.Restart();
  EXPECT_EQ(system.steps.size(), static_cast<size_t>(QXI_ParticleSystemCtrl::kMaxPreRunSteps));
}

// A pre-run also stops once the particles it stepped pass its budget: a system that keeps
// the live list full is run ahead kPreRunBudget / kMaxLiveParticles steps, not 1,000.
TEST(ParticleSystemTest, PreRunStopsAtItsWorkBudget) {
  EndlessPreRun system;
  system.emit = [](ParticleList& batch, float) {
    for (int i = 0; i < 100; ++i) AppendNewParticle(batch, D3DXVECTOR3(0, 0, 0));
  };
  system.Restart();
  EXPECT_EQ(system.particles.size(), kMaxLiveParticles);
  // 100 more particles a step: the list is full after 164 steps, the budget spent after 92
  // more.
  size_t spent = 0, steps = 0;
  while (spent < QXI_ParticleSystemCtrl::kPreRunBudget) {
    spent += std::min<size_t>(100 * (steps + 1), kMaxLiveParticles);
    ++steps;
  }
  EXPECT_EQ(system.steps.size(), steps);
}

TEST(ParticleSystemTest, EmissionPastTheRoomIsDropped) {
  TestSystem system;
  system.emit = [](ParticleList& batch, float) {
    for (int i = 0; i < 10000; ++i) AppendNewParticle(batch, D3DXVECTOR3(0, 0, 0));
  };
  system.Emit(0.1f);
  system.Emit(0.1f);
  EXPECT_EQ(system.particles.size(), kMaxLiveParticles);
}

TEST(ParticleSystemTest, CopiesKeepValuesButNotWhatWasLoaded) {
  TestSystem attached;
  attached.params.size.Set(12);
  attached.params.textureSets.emplace_back();
  attached.Attach(nullptr);  // no document: no sets, no effect
  attached.params.textureSets.emplace_back();
  DS_SafePtr<ClassicParticle> p = NewParticle();
  attached.particles.push_back(p);

  TestSystem copy(attached);
  EXPECT_EQ(copy.params.size.Value(), 12u);
  EXPECT_TRUE(copy.params.textureSets.empty());
  EXPECT_EQ(copy.particles.front(), p);

  // The image link's handler belongs to the attached system alone.
  DS_NamedFileLinkData grid;
  grid.gridColumns = 4;
  copy.params.images.Set(grid);
  EXPECT_EQ(p->texTransform[0], 1.0f);
  attached.params.images.Set(grid);
  EXPECT_EQ(p->texTransform[0], 0.25f);
}

// ---- a new particle ------------------------------------------------------------------------

TEST(ParticleSystemTest, InitParticleDrawsInItsOrder) {
  struct Case {
    uint32_t columns, rows;
    int spinDirection;
  };
  // A grid of 0 counts as one cell, and both of its draws still happen.
  const Case cases[] = {{4, 2, 2}, {0, 0, 0}, {3, 0, 1}, {1, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << ", spin " << c.spinDirection);
    ParticleSystemParams params;
    DS_NamedFileLinkData images;
    images.gridColumns = c.columns;
    images.gridRows = c.rows;
    params.images.Set(images);
    params.spinDirection.Set(c.spinDirection);
    params.spinVariation.Set(40);
    params.startAngle.Set(30);
    params.startAngleSpread.Set(10);

    std::srand(7);
    const uint32_t cellsU = c.columns ? c.columns : 1, cellsV = c.rows ? c.rows : 1;
    const int column = std::rand() % static_cast<int>(cellsU);
    const int row = std::rand() % static_cast<int>(cellsV);
    std::rand();  // colour position
    const float magnitude = 0.6f + 0.4f * (std::rand() / 32767.0f);
    const float sizeFactor = std::rand() / 32767.0f;
    const float opacityFactor = std::rand() / 32767.0f;
    float spin = 0;
    if (c.spinDirection == 0) spin = magnitude;
    if (c.spinDirection == 1) spin = -magnitude;
    if (c.spinDirection == 2) spin = std::rand() % 2 == 0 ? magnitude : -magnitude;
    const float angle = 30.0f + RandomInRange(-10, 10);
    const int next = std::rand();

    std::srand(7);
    DS_SafePtr<ClassicParticle> p = NewParticle();
    params.InitParticle(*p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(2.0f)));
    EXPECT_EQ(std::rand(), next);
    EXPECT_FLOAT_EQ(p->texTransform[0], 1.0f / cellsU);
    EXPECT_FLOAT_EQ(p->texTransform[1], 1.0f / cellsV);
    EXPECT_FLOAT_EQ(p->texTransform[2], static_cast<float>(column) / cellsU);
    EXPECT_FLOAT_EQ(p->texTransform[3], static_cast<float>(row) / cellsV);
    EXPECT_FLOAT_EQ(p->values[1], sizeFactor);
    EXPECT_FLOAT_EQ(p->values[2], opacityFactor);
    EXPECT_FLOAT_EQ(p->values[3], spin);
    EXPECT_NEAR(p->transform._11, std::cos(angle * kPi / 180), 1e-5f);
    EXPECT_NEAR(p->transform._12, -std::sin(angle * kPi / 180), 1e-5f);
    EXPECT_FLOAT_EQ(p->controlRoutine->GetLifetime(), 2.0f);
    // The colour routine ran at once: the first colour, white.
    EXPECT_EQ(p->color, 0x00FFFFFFu);
  }
}

TEST(ParticleSystemTest, InitParticleGravityAndDrag) {
  ParticleSystemParams params;
  params.flags = ParticleSystemParams::kGravity;
  params.gravity.Set(2);
  params.airResistance.Set(30);
  for (int direction : {1, 2, 3}) {
    params.gravityDirection.Set(direction);
    DS_SafePtr<ClassicParticle> p = NewParticle();
    params.InitParticle(*p, DS_SafePtr<InnerParticleRoutine>());
    const float expected = direction == 1 ? 10.0f : (direction == 2 ? -10.0f : 0.0f);
    EXPECT_FLOAT_EQ(p->acceleration.y, expected) << direction;
    EXPECT_EQ(p->routines.size(), 2u);  // colour, then drag
    EXPECT_FALSE(p->controlRoutine);
  }
}

// The wave routines follow the block's own draws in a fixed order: opacity, size, then the
// lateral pair, each on its own factor.
TEST(ParticleSystemTest, InitParticleWavesAndTheLateralPairComeInTheirOrder) {
  ParticleSystemParams params;
  params.flags = ParticleSystemParams::kLateralWaves;
  params.opacityWave.mode.Set(1);
  params.sizeWave.mode.Set(2);
  params.lateralWaveA.mode.Set(2);
  params.lateralWaveB.mode.Set(1);
  params.opacityWave.amplitude.Set(40);  // 0.2
  params.lateralWaveB.amplitude.Set(7);  // 7.0
  params.airResistance.Set(5);

  std::srand(11);
  int draws[12];
  for (int& d : draws) d = std::rand();
  std::srand(11);
  DS_SafePtr<ClassicParticle> p = NewParticle();
  params.InitParticle(*p, DS_SafePtr<InnerParticleRoutine>());
  // Atlas (2), colour, spin, size, opacity, start angle; then one draw per wave routine.
  EXPECT_EQ(std::rand(), draws[11]);
  std::vector<InnerParticleRoutine*> routines;
  for (const DS_SafePtr<InnerParticleRoutine>& r : p->routines) routines.push_back(r.Get());
  ASSERT_EQ(routines.size(), 6u);
  EXPECT_NE(dynamic_cast<IPR_Color*>(routines[0]), nullptr);
  const auto* opacity = dynamic_cast<IPR_Harmonic*>(routines[1]);
  const auto* size = dynamic_cast<IPR_Perlin*>(routines[2]);
  const auto* lateralA = dynamic_cast<IPR_Perlin*>(routines[3]);
  const auto* lateralB = dynamic_cast<IPR_Harmonic*>(routines[4]);
  ASSERT_TRUE(opacity && size && lateralA && lateralB);
  EXPECT_NE(dynamic_cast<IPR_AirResist*>(routines[5]), nullptr);
  EXPECT_EQ(opacity->channel, 2);
  EXPECT_FLOAT_EQ(opacity->phase, draws[7] / 32767.0f * kTwoPi);
  EXPECT_FLOAT_EQ(opacity->offset, 0.8f);
  EXPECT_EQ(size->channel, 1);
  EXPECT_EQ(size->noise.offset, (draws[8] % 32767) * (draws[8] % 32767) + 2);
  EXPECT_EQ(lateralA->channel, 4);
  EXPECT_EQ(lateralA->noise.offset, (draws[9] % 32767) * (draws[9] % 32767) + 2);
  EXPECT_EQ(lateralA->offset, 0.0f);
  EXPECT_EQ(lateralB->channel, 5);
  EXPECT_FLOAT_EQ(lateralB->phase, draws[10] / 32767.0f * kTwoPi);
  EXPECT_FLOAT_EQ(lateralB->amplitude, 7.0f);
  EXPECT_EQ(lateralB->offset, 0.0f);
}

// The image frames follow the frame clock, backwards when reversed (any non-zero value).
TEST(ParticleSystemTest, FramesStepBackWhenReversed) {
  struct Case {
    int reverse;
    uint32_t frame;
  };
  const Case cases[] = {{0, 1}, {1, 2}, {0x40000001, 2}};
  for (const Case& c : cases) {
    ParticleSystemParams params;
    params.textureSets.emplace_back();
    params.textureSets.front().delays = {0.1f, 0.1f, 0.1f};
    params.frameSpeed.Set(100);
    params.reverseFrames.Set(c.reverse);
    params.AdvanceTime(2.0f);
    params.AdvanceTime(2.15f);
    EXPECT_EQ(params.textureSets.front().frame.index, c.frame) << c.reverse;
  }
}

// ---- life envelopes ------------------------------------------------------------------------

TEST(ParticleSystemTest, SizeFactorTable) {
  struct Case {
    const char* what;
    unsigned envelope[4];
    unsigned variation;
    uint32_t flags;
    float lifetime;  // below 0: no control routine
    float age;
    float random;
    float factor;
    float expected;
  };
  const Case cases[] = {
      {"defaults, young", {0, 100, 0, 0}, 0, 0, 2, 0.2f, 1, 1, 1},
      {"defaults, at the end", {0, 100, 0, 0}, 0, 0, 2, 2.0f, 1, 1, 1},
      // A shrink of no width gives its end value, not a division by 0.
      {"defaults, past the life", {0, 100, 0, 0}, 0, 0, 2, 3.0f, 1, 1, 0},
      {"growing in", {20, 80, 0, 50}, 0, 0, 2, 0.2f, 1, 1, 0.5f},
      {"held", {20, 80, 0, 50}, 0, 0, 2, 1.0f, 1, 1, 1},
      {"shrinking", {20, 80, 0, 50}, 0, 0, 2, 1.8f, 1, 1, 0.75f},
      {"variation and factor", {0, 100, 0, 0}, 50, 0, 2, 0.5f, 0.5f, 2, 1.5f},
      {"bare random factor",
       {20, 80, 0, 50},
       50,
       ParticleSystemParams::kBareSizeFactor,
       2,
       0.1f,
       0.3f,
       2,
       0.3f},
      {"no control routine: a life of 1", {20, 80, 0, 50}, 0, 0, -1, 0.9f, 1, 1, 0.75f},
      {"a life of 0", {20, 80, 0, 50}, 0, 0, 0, 0.1f, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystemParams params;
    params.sizeEnvelope.startFraction.Set(c.envelope[0]);
    params.sizeEnvelope.endFraction.Set(c.envelope[1]);
    params.sizeEnvelope.startScale.Set(c.envelope[2]);
    params.sizeEnvelope.endScale.Set(c.envelope[3]);
    params.sizeVariation.Set(c.variation);
    params.flags = c.flags;
    DS_SafePtr<ClassicParticle> p = NewParticle();
    if (c.lifetime >= 0)
      p->SetControlRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(c.lifetime)));
    p->values[0] = c.age;
    p->values[1] = c.random;
    p->factors[1] = c.factor;
    EXPECT_NEAR(params.SizeFactor(*p), c.expected, 1e-5f);
    // Opacity follows the same rule through its own members, which stay at their defaults.
    EXPECT_FALSE(std::isnan(params.OpacityFactor(*p)));
  }
}

// ---- colours and texture coordinates ---------------------------------------------------------

TEST(ParticleQuadsTest, ColourConversion) {
  struct Case {
    uint32_t colorref;
    float alpha;
    D3DCOLOR expected;
  };
  const Case cases[] = {
      {0x000080FF, 0.5f, 0x80FF8000},
      {0x00FFFFFF, 1.5f, 0xFFFFFFFF},  // saturates
      {0x00123456, -1.0f, 0x00563412},
      {0x00000000, std::nanf(""), 0x00000000},  // NaN converts to 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParticleColour(c.colorref, c.alpha), c.expected) << std::hex << c.colorref;

  ParticleSystemParams params;
  params.colours.colours.Value() = {0x000080FF};
  DX_V::PCT quad[4] = {};
  SetParticleQuadColor(params, quad, 0.5f);
  for (const DX_V::PCT& v : quad) EXPECT_EQ(v.colour, 0x80FF8000u);
  // An empty list gives white; a transparency of 50 % gives the alpha byte 127.
  params.colours.colours.Value().clear();
  params.colours.transparency.Set(50);
  SetParticleQuadColor(params, quad, 1.0f);
  EXPECT_EQ(quad[2].colour, 0x7FFFFFFFu);
}

TEST(ParticleQuadsTest, FlipsSwapTheBaseCoordinates) {
  struct Case {
    bool flipU, flipV;
    float u0, v0, u3, v3;
  };
  const Case cases[] = {{false, false, 0, 0.5f, 0.75f, 0},
                        {true, false, 0.75f, 0.5f, 0, 0},
                        {false, true, 0, 0, 0.75f, 0.5f},
                        {true, true, 0.75f, 0, 0, 0.5f}};
  for (const Case& c : cases) {
    DX_V::PCT quads[8] = {};
    WriteQuadTexCoords(quads, 2, BaseTexCoords(0.75f, 0.5f, c.flipU, c.flipV));
    for (int q = 0; q < 2; ++q) {
      EXPECT_EQ(quads[4 * q].u, c.u0);
      EXPECT_EQ(quads[4 * q].v, c.v0);
      EXPECT_EQ(quads[4 * q + 3].u, c.u3);
      EXPECT_EQ(quads[4 * q + 3].v, c.v3);
    }
  }
  // An atlas cell maps the base coordinates into itself.
  const float cell[4] = {0.25f, 0.5f, 0.5f, 0.5f};
  const QuadTexCoords mapped = MapToCell(BaseTexCoords(1, 1, true, false), cell);
  EXPECT_FLOAT_EQ(mapped.uA, 0.75f);
  EXPECT_FLOAT_EQ(mapped.uB, 0.5f);
  EXPECT_FLOAT_EQ(mapped.vB, 1.0f);
}

TEST(ParticleQuadsTest, QuadsFollowSizeOrientationAndOffsets) {
  ParticleSystemParams params;
  params.textureSets.emplace_back();
  params.textureSets.front().aspect = 0.5f;
  params.size.Set(20);
  params.colours.colours.Value() = {0x000000FF};
  DS_SafePtr<ClassicParticle> p = NewParticle(D3DXVECTOR3(100, 50, 0));
  p->color = 0x0000FF00;
  p->direction = D3DXVECTOR3(1, 0, 0);
  p->factors[4] = 3;
  ParticleList list{p};
  DX_V::PCT v[4];
  ASSERT_EQ(params.WriteQuads(v, 1, list), 1u);
  // Width 20, height 10, centred on the position moved 3 along the first lateral axis.
  EXPECT_FLOAT_EQ(v[0].x, 93);
  EXPECT_FLOAT_EQ(v[0].y, 55);
  EXPECT_FLOAT_EQ(v[3].x, 113);
  EXPECT_FLOAT_EQ(v[3].y, 45);
  EXPECT_EQ(v[0].colour, 0xFF00FF00u);  // the particle's own colour

  // Along the motion: a quad moving vertically turns its width upright.
  params.orientation.Set(1);
  p->velocity = D3DXVECTOR3(0, 5, 0);
  params.WriteQuads(v, 1, list);
  EXPECT_NEAR(std::fabs(v[2].y - v[0].y), 20, 1e-4f);
  EXPECT_NEAR(v[2].x, v[0].x, 1e-4f);

  // Spinning with a stored spin speed of 0 keeps the start rotation.
  params.orientation.Set(2);
  p->values[3] = 1;
  params.spinSpeed.clockTime = 3;
  params.WriteQuads(v, 1, list);
  EXPECT_FLOAT_EQ(v[3].x, 113);
}

// ---- through-space field -------------------------------------------------------------------

// A timeline whose value is 0: its object is switched off.
class StoppedTimeline : public QXI_Timing {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  float GetValue() const override { return 0.0f; }
};

class ThroughSpaceTest : public testing::Test {
 protected:
  ThroughSpaceTest() {
    field.params.textureSets.emplace_back();
    field.params.size.Set(10);
    field.focus.Set(D3DXVECTOR3(100, 100, 0));
  }
  DS_SafePtr<ClassicParticle> Add(const D3DXVECTOR3& position) {
    field.particles.push_back(NewParticle(position));
    return field.particles.back();
  }
  QXI_ThroughSpaceCtrl field;
};

TEST_F(ThroughSpaceTest, HalfDepthDoublesSizeAndSpread) {
  DS_SafePtr<ClassicParticle> p = Add(D3DXVECTOR3(110, 100, 1.0f));
  p->velocity.z = -QXI_ThroughSpaceCtrl::kDepthSpeed;
  p->AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
  DX_V::PCT v[4];
  field.WriteQuads(v, 1);
  EXPECT_FLOAT_EQ(v[0].x, 105);
  EXPECT_FLOAT_EQ(v[3].x, 115);
  for (int i = 0; i < 25; ++i) p->Update(0.1f);
  ASSERT_NEAR(p->position.z, 0.5f, 1e-4f);
  field.WriteQuads(v, 1);
  EXPECT_NEAR(v[0].x, 110, 1e-3f);
  EXPECT_NEAR(v[3].x, 130, 1e-3f);
  EXPECT_NEAR(v[0].y, 110, 1e-3f);
}

TEST_F(ThroughSpaceTest, ParticlesAtDepthZeroCollapseOnTheFocus) {
  for (float depth : {0.0f, -0.5f, std::nanf("")}) {
    field.particles.clear();
    Add(D3DXVECTOR3(130, 90, depth));
    DX_V::PCT v[4];
    field.WriteQuads(v, 1);
    for (const DX_V::PCT& corner : v) {
      EXPECT_EQ(corner.x, 100) << depth;
      EXPECT_EQ(corner.y, 100) << depth;
      EXPECT_EQ(corner.colour >> 24, 0u);
    }
  }
}

TEST_F(ThroughSpaceTest, FieldTurnsBySpeedAndDirection) {
  for (int direction : {0, 1}) {
    QXI_ThroughSpaceCtrl turning;
    turning.rotationDirection.Set(direction);
    for (int i = 0; i <= 5; ++i) turning.Update(0.2f * static_cast<float>(i));
    EXPECT_NEAR(turning.fieldAngle, direction == 0 ? 0.4f : -0.4f, 1e-5f);
  }
}

TEST_F(ThroughSpaceTest, EmissionFollowsTheTimelineAndTheDirection) {
  field.emitter.counter.rate.Set(100);  // 20 a second
  field.emitter.geometry.quad.SetCentered(D3DXVECTOR3(100, 100, 0), 50, 50);
  ParticleList batch = field.EmitParticles(0.5f);
  ASSERT_EQ(batch.size(), 10u);
  EXPECT_EQ(batch.front()->position.z, 1.0f);
  EXPECT_EQ(batch.front()->velocity.z, -0.2f);
  EXPECT_EQ(field.particles.front(), batch.front());

  field.receding = true;
  ParticleList behind = field.EmitParticles(0.5f);
  ASSERT_FALSE(behind.empty());
  EXPECT_EQ(behind.front()->position.z, 0.0f);
  EXPECT_EQ(behind.front()->velocity.z, 0.2f);
  EXPECT_EQ(field.particles.back(), behind.back());

  // A timeline value of 0 emits nothing, whatever the rate.
  field.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new StoppedTimeline()));
  EXPECT_TRUE(field.EmitParticles(0.5f).empty());
}

// The field's quads take the block's first colour, not the particle's own.
TEST_F(ThroughSpaceTest, QuadsTakeTheBlocksColour) {
  field.params.colours.colours.Value() = {0x000000FF, 0x00FF0000};
  DS_SafePtr<ClassicParticle> p = Add(D3DXVECTOR3(110, 100, 1.0f));
  p->color = 0x0000FF00;
  DX_V::PCT v[4];
  field.WriteQuads(v, 1);
  for (const DX_V::PCT& corner : v) EXPECT_EQ(corner.colour, 0xFFFF0000u);
}

// A full list takes no more: the emitter makes nothing (no random start is drawn) rather
// than particles that would only be dropped.
TEST_F(ThroughSpaceTest, AFullFieldMakesNothingToDrop) {
  field.emitter.counter.rate.Set(0xFFFFFFFFu);
  field.emitter.geometry.quad.SetCentered(D3DXVECTOR3(100, 100, 0), 50, 50);
  while (field.particles.size() < kMaxLiveParticles) Add(D3DXVECTOR3(100, 100, 1));
  std::srand(4);
  const int first = std::rand();
  std::srand(4);
  EXPECT_TRUE(field.EmitParticles(1.0f).empty());
  EXPECT_EQ(std::rand(), first);
  EXPECT_EQ(field.particles.size(), kMaxLiveParticles);
}

TEST_F(ThroughSpaceTest, HostileValuesGiveNoNaNVertex) {
  field.emitter.counter.rate.Set(0xFFFFFFFFu);
  field.emitter.geometry.quad.SetCentered(D3DXVECTOR3(0, 0, 0), 3e38f, 3e38f);
  field.params.size.Set(0xFFFFFFFFu);
  DS_NamedFileLinkData images;  // a 0 x 0 grid
  field.params.images.Set(images);
  for (int i = 0; i < 30; ++i) field.Update(0.1f * static_cast<float>(i));
  EXPECT_LE(field.particles.size(), kMaxLiveParticles);
  std::vector<DX_V::PCT> vertices(4 * kMaxQuads);
  const uint32_t written = field.WriteQuads(vertices.data(), kMaxQuads);
  for (uint32_t i = 0; i < 4 * written; ++i) {
    ASSERT_FALSE(std::isnan(vertices[i].x) || std::isnan(vertices[i].y) || std::isnan(vertices[i].u)) << i;
  }
}

// ---- tracer ------------------------------------------------------------------------------

TEST(ParticleTracerTest, StepsEmitsAroundTheSourcesAndAges) {
  QXI_ParticleTracer tracer;
  tracer.emitter.counter.rate.Set(100);  // 20 a second
  tracer.spreadFactor.Set(100);
  DS_SafePtr<ClassicParticle> source = NewParticle(D3DXVECTOR3(50, 60, 0));
  source->direction = D3DXVECTOR3(1, 0, 0);
  source->factors[4] = 2;
  source->values[1] = 0.5f;
  ParticleList sources{source};

  // No lifetime (the default): nothing is emitted.
  tracer.Step(sources, 4, 0.5f);
  EXPECT_TRUE(tracer.particles.empty());

  tracer.lifetime.Set(100);  // 1 s
  tracer.Step(sources, 4, 0.5f);
  ASSERT_EQ(tracer.particles.size(), 10u);
  // Born on a circle of 1 x 4 x 0.5 around the drawn centre (52, 60), drifting outwards.
  EXPECT_EQ(tracer.emitter.geometry.point.Value(), D3DXVECTOR3(52, 60, 0));
  EXPECT_FLOAT_EQ(tracer.emitter.geometry.diameter, 2.0f);
  for (const DS_SafePtr<ClassicParticle>& p : tracer.particles) {
    EXPECT_EQ(p->values[2], 0.0f);
    const D3DXVECTOR3 offset = p->position - D3DXVECTOR3(52, 60, 0);
    EXPECT_LE(D3DXVec3Length(&offset), 2.0f);
  }

  // An empty source list still ages the trail, which dies after its lifetime.
  const ParticleList none;
  tracer.Step(none, 4, 0.5f);
  EXPECT_EQ(tracer.particles.size(), 10u);
  tracer.Step(none, 4, 0.6f);
  EXPECT_TRUE(tracer.particles.empty());
}

// Each source's batch goes to the front of the trail, so the newest lead the list.
TEST(ParticleTracerTest, NewBatchesGoToTheFront) {
  QXI_ParticleTracer tracer;
  tracer.emitter.counter.rate.Set(100);  // 20 a second
  tracer.lifetime.Set(100);
  ParticleList sources{NewParticle(D3DXVECTOR3(0, 0, 0)), NewParticle(D3DXVECTOR3(500, 0, 0))};
  tracer.Step(sources, 0, 0.5f);
  ASSERT_EQ(tracer.particles.size(), 20u);
  size_t i = 0;
  for (const DS_SafePtr<ClassicParticle>& p : tracer.particles) {
    EXPECT_NEAR(p->position.x, i < 10 ? 500 : 0, 1e-3f) << i;
    ++i;
  }
}

// A drift speed above 0 drifts at random up to a x speed / lifetime; otherwise the trail
// moves along the line from the circle's centre, towards it for a negative speed.
TEST(ParticleTracerTest, DriftFollowsItsSign) {
  QXI_ParticleTracer tracer;
  tracer.lifetime.Set(200);  // 2 s
  const D3DXVECTOR3 centre(50, 60, 0);
  tracer.driftSpeed.Set(25);  // -0.5
  DS_SafePtr<ClassicParticle> inward = NewParticle(D3DXVECTOR3(53, 64, 0));
  tracer.PrepareParticle(*inward, centre, 4);
  EXPECT_NEAR(inward->velocity.x, 3 * -0.5f / 2, 1e-5f);
  EXPECT_NEAR(inward->velocity.y, 4 * -0.5f / 2, 1e-5f);
  EXPECT_EQ(inward->values[2], 0.0f);

  tracer.driftSpeed.Set(75);  // 0.5
  std::srand(9);
  std::vector<int> draws(12);
  for (int& d : draws) d = std::rand();
  std::srand(9);
  DS_SafePtr<ClassicParticle> drifting = NewParticle(D3DXVECTOR3(53, 64, 0));
  tracer.PrepareParticle(*drifting, centre, 4);
  // Seven draws set the particle up, then the length and the angle of the drift.
  const float length = draws[7] / 32767.0f * 4;
  EXPECT_NEAR(D3DXVec3Length(&drifting->velocity), length * 0.5f / 2, 1e-4f);
  EXPECT_EQ(drifting->velocity.z, 0.0f);
  EXPECT_EQ(std::rand(), draws[9]);
}

}  // namespace
