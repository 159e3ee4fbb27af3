/*
 * Tests the per-particle routines one at a time: life routines that decide when Update returns
 * false, the kinematic and force routines and their order within a step, value and factor routines
 * that ramp, drift, oscillate or colour, and the modulation helpers that attach a harmonic or
 * noise routine from stored settings. Each test makes a fresh particle with NewParticle, writes
 * its age into values[0], where the routines read it, and runs either Update or Apply. The noise
 * and modulation tests reseed rand with the same seed before taking draws and again before the
 * routine runs, so they can predict its draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/math/noise.h"
#include "particle_fixtures.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/modulation.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/routines/value_routines.h"

namespace {

using namespace particle_fixtures;

TEST(LifeRoutinesTest, ConstantAgeLivesWhileTheAgeHasNotPassedTheLifetime) {
  DS_SafePtr<ClassicParticle> p = NewParticle();
  p->SetControlRoutine(Hold(new IPR_ConstantAge(2)));
  // Four steps of 0.5 reach age 2.0, which still lives, and the fifth passes the lifetime of 2 and
  // ends the particle.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(p->Update(0.5f)) << i;  // age 2.0 still lives
  EXPECT_FALSE(p->Update(0.5f));
  EXPECT_EQ(p->controlRoutine->GetLifetime(), 2);
}

TEST(LifeRoutinesTest, ConstDistanceAgesByTheOwnersSpeedReadLive) {
  // The routine reads this speed as it stands at each update: 10 × 0.2 adds distance 2, and after
  // Set(20), 20 × 0.1 adds 2 more, so 4 passes the limit 3 and the particle ends.
  UINTSclaleTo<float> speed{1.0f, 0.0f, 10};
  DS_SafePtr<ClassicParticle> p = NewParticle();
  p->SetControlRoutine(Hold(new IPR_ConstDistance(3, speed)));
  EXPECT_TRUE(p->Update(0.2f));
  EXPECT_FLOAT_EQ(p->values[0], 2);
  speed.Set(20);
  EXPECT_FALSE(p->Update(0.1f));
  EXPECT_FLOAT_EQ(p->values[0], 4);
}

TEST(MotionRoutinesTest, KinematicIntegratesWithHalfTheAccelerationSquared) {
  DS_SafePtr<ClassicParticle> p = NewParticle(D3DXVECTOR3(5, 5, 0));
  p->velocity = D3DXVECTOR3(10, 0, 0);
  p->acceleration = D3DXVECTOR3(0, 100, 0);
  p->AddRoutine(Hold(new IPR_Kinematic), false);
  EXPECT_TRUE(p->Update(0.1f));
  // Position moves by v t + a t² / 2: x is 5 + 10 × 0.1 = 6 and y is 5 + 100 × 0.01 / 2 = 5.5.
  // Velocity gains a t, so y becomes 10.
  EXPECT_NEAR(p->position.x, 6, 1e-5f);
  EXPECT_NEAR(p->position.y, 5.5f, 1e-5f);
  EXPECT_EQ(p->position.z, 0);
  EXPECT_NEAR(p->velocity.x, 10, 1e-5f);
  EXPECT_NEAR(p->velocity.y, 10, 1e-5f);
}

// The force a routine adds only moves the particle when the kinematic routine runs after
// it in the same step: the force is cleared before the next step's routines.
TEST(MotionRoutinesTest, ForceRoutinesActOnlyBeforeTheKinematicOne) {
  struct Case {
    const char* name;
    bool dragFirst;
    float velocityAfterTwoSteps;
  };
  // Drag k = 2 at velocity 10, steps of 0.1 s: each step a = -2 v.
  const Case cases[] = {
      {"drag, then kinematic", true, 10 * 0.8f * 0.8f},
      {"kinematic, then drag", false, 10},
  };
  // Drag first: each step adds -20 × 0.1, giving 10, then 8, then 6.4. Kinematic first: the drag's
  // force is cleared before the kinematic routine sees it, so the velocity stays 10.
  for (const Case& c : cases) {
    DS_SafePtr<ClassicParticle> p = NewParticle();
    p->velocity = D3DXVECTOR3(10, 0, 0);
    DS_SafePtr<InnerParticleRoutine> drag = Hold(new IPR_AirResist(2));
    DS_SafePtr<InnerParticleRoutine> kinematic = Hold(new IPR_Kinematic);
    p->AddRoutine(c.dragFirst ? drag : kinematic, false);
    p->AddRoutine(c.dragFirst ? kinematic : drag, false);
    p->Update(0.1f);
    p->Update(0.1f);
    EXPECT_NEAR(p->velocity.x, c.velocityAfterTwoSteps, 1e-4f) << c.name;
  }
}

TEST(MotionRoutinesTest, WindPullsTowardsItsVelocity) {
  DS_SafePtr<ClassicParticle> p = NewParticle();
  p->velocity = D3DXVECTOR3(1, 0, 0);
  IPR_Wind wind(D3DXVECTOR3(5, 2, 0), 0.5f);
  EXPECT_TRUE(wind.Apply(0.1f, *p));
  // Half the gap between the wind (5, 2) and the velocity (1, 0) is (2, 1).
  EXPECT_EQ(p->force, D3DXVECTOR3(2, 1, 0));
}

// Value and factor routines, each on a fresh particle at a given age.
TEST(ValueRoutinesTest, RampsAndDrifts) {
  struct Case {
    const char* name;
    float age;
    float expectedFactor;
  };
  // IncrementM from 1 to 0 between ages 1 and 3.
  const Case ramp[] = {
      {"before", 0.5f, 1}, {"at start", 1, 1}, {"middle", 2, 0.5f}, {"at end", 3, 0}, {"after", 4, 0}};
  for (const Case& c : ramp) {
    DS_SafePtr<ClassicParticle> p = NewParticle();
    p->values[0] = c.age;
    p->factors[2] = 2;
    // The ramp multiplies factors[2] rather than setting it, so the start value 2 scales the
    // expected factor.
    IPR_IncrementM(2, 1, 0, 1, 3).Apply(0, *p);
    EXPECT_FLOAT_EQ(p->factors[2], 2 * c.expectedFactor) << c.name;
  }

  // Increment at -2 per second with 1 to go: -0.4, -0.4, then the last -0.2, then nothing.
  DS_SafePtr<ClassicParticle> p = NewParticle();
  IPR_Increment increment(3, -2, 1);
  const float expected[] = {-0.4f, -0.8f, -1.0f, -1.0f};
  for (float value : expected) {
    // The age is advanced by hand before each Apply, because the routine adds only as the age
    // grows, as the last check shows.
    p->values[0] += 0.2f;
    increment.Apply(0.2f, *p);
    EXPECT_NEAR(p->values[3], value, 1e-6f);
  }
  // An age that does not grow adds nothing.
  DS_SafePtr<ClassicParticle> q = NewParticle();
  IPR_Increment still(3, 5, 10);
  still.Apply(0.1f, *q);
  EXPECT_EQ(q->values[3], 0);
}

struct ColourCase {
  const char* name;
  int mode;
  int positionSource;
  std::vector<unsigned long> colours;
  float age;  // the life is 2 s
  float phase;
  unsigned long expected;
};

TEST(ValueRoutinesTest, ColourFromTheList) {
  const unsigned long kBefore = 0xABCDEF;
  // Gradient at age 1 of 2: 255 × 0.5 = 127.5 truncates to 0x7F. Palette position is phase ×
  // (count - 1): 1.5 with four colours and 2.5 with six, both index 2, colour 3, so halves round
  // to even. Each failing case leaves kBefore, yet Apply still returns true.
  const ColourCase cases[] = {
      {"first colour", 0, 0, {0x112233, 0x445566}, 1, 0, 0x112233},
      {"gradient at half life, truncated", 1, 0, {0xFFFFFF, 0x000000}, 1, 0, 0x7F7F7F},
      {"gradient by phase", 1, 1, {0x000000, 0x0000FF}, 0, 0.5f, 0x00007F},
      {"gradient past the end saturates", 1, 0, {0x000000, 0xFFFFFF}, 4, 0, 0xFFFFFF},
      {"palette: 1.5 rounds to 2", 2, 1, {1, 2, 3, 4}, 0, 0.5f, 3},
      {"palette: 2.5 rounds to 2", 2, 1, {1, 2, 3, 4, 5, 6}, 0, 0.5f, 3},
      {"palette: off the list", 2, 0, {1, 2, 3}, 4, 0, kBefore},
      {"gradient needs two colours", 1, 0, {0x112233}, 1, 0, kBefore},
      {"no colour at all", 0, 0, {}, 1, 0, kBefore},
      {"palette with no colour", 3, 0, {}, 1, 0, kBefore},
  };
  for (const ColourCase& c : cases) {
    ColorListParams settings;
    settings.mode.Value() = c.mode;
    settings.positionSource.Value() = c.positionSource;
    settings.colours.Value() = c.colours;
    DS_SafePtr<ClassicParticle> p = NewParticle();
    p->SetControlRoutine(Hold(new IPR_ConstantAge(2)));
    p->values[0] = c.age;
    p->color = kBefore;
    EXPECT_TRUE(IPR_Color(settings, c.phase).Apply(0, *p));
    EXPECT_EQ(p->color, c.expected) << c.name;
  }
}

TEST(ValueRoutinesTest, ColourWithoutAControlRoutineTakesALifeOfOne) {
  ColorListParams settings;
  settings.mode.Value() = 1;  // white to black
  DS_SafePtr<ClassicParticle> p = NewParticle();
  p->values[0] = 0.25f;
  IPR_Color(settings, 0).Apply(0, *p);
  EXPECT_EQ(p->color, 0xBFBFBFu);  // 255 - 63.75, truncated
}

TEST(ValueRoutinesTest, HarmonicMultipliesByTheCosineOfTheAge) {
  DS_SafePtr<ClassicParticle> p = NewParticle();
  p->values[0] = 2;
  p->factors[1] = 3;
  IPR_Harmonic(1, 0.5f, 0.25f, 1.5f, 0.75f).Apply(0, *p);
  // The factor is multiplied by cos(age × 1.5 + 0.5) × 0.75 + 0.25, at age 2.
  EXPECT_FLOAT_EQ(p->factors[1], 3 * (std::cos(2 * 1.5f + 0.5f) * 0.75f + 0.25f));
}

TEST(ValueRoutinesTest, PerlinSeedsFromOneDrawAndFollowsItsOwnClock) {
  // Reseeding with 77 before the routine is built replays the same first draw, so this seed and
  // noise set-up match the generator the routine builds for itself.
  srand(77);
  const int seed = rand() % 32767;
  NoiseGenerator noise;
  noise.persistence = 0.5;
  noise.baseFrequency = 3;
  noise.octaves = 3;
  noise.scale = 0.8f * 0.5f;
  noise.offset = seed * seed + 2;
  const auto expected = [&](float x) {
    return static_cast<float>(NoiseGenerator::Sample2D(noise, x, 0) * noise.scale) + 0.1f;
  };

  srand(77);
  DS_SafePtr<ClassicParticle> p = NewParticle();
  IPR_Perlin perlin(*p, 4, 0.8f, 0.1f, 3);
  EXPECT_FLOAT_EQ(p->factors[4], expected(0));  // applied once on construction
  p->factors[4] = 1;
  // The routine's own clock sums its steps, 0.25 then 0.75, apart from the particle's age. Each
  // Apply multiplies factors[4] by the sample at that clock, so from 1 the result is the product
  // of both samples.
  perlin.Apply(0.25f, *p);
  perlin.Apply(0.5f, *p);
  EXPECT_FLOAT_EQ(perlin.time, 0.75f);
  EXPECT_FLOAT_EQ(p->factors[4], expected(0.25f) * expected(0.75f));
}

// Both attach operations, with the draws mirrored.
TEST(ModulationTest, AttachesTheOscillationTheModeChooses) {
  struct Case {
    const char* name;
    int mode;
    bool centred;
    size_t routines;
  };
  const Case cases[] = {
      {"harmonic", 1, false, 1}, {"harmonic, centred", 1, true, 1},
      {"noise", 2, false, 1},    {"noise, centred", 2, true, 1},
      {"none", 0, false, 0},     {"unknown", 5, false, 0},
  };
  for (const Case& c : cases) {
    ModeTwoScaledParams params;
    params.mode.Value() = c.mode;
    params.frequency.Set(30);  // 3.0
    params.amplitude.Set(40);  // 0.2
    const float f = 3, a = 0.2f;

    DS_SafePtr<ClassicParticle> p = NewParticle();
    p->values[0] = 0.5f;
    // The second draw tells the cases apart: after attaching, the next rand must be secondDraw if
    // the routine took one draw, and draw if it took none.
    srand(5);
    const int draw = rand();
    const int secondDraw = rand();
    srand(5);
    (c.centred ? AttachCenteredModulation : AttachFactorModulation)(params, 2, *p);
    ASSERT_EQ(p->routines.size(), c.routines) << c.name;
    EXPECT_EQ(rand(), c.routines ? secondDraw : draw) << c.name << ": one draw when attached, none otherwise";

    if (c.mode == 1) {
      auto* harmonic = dynamic_cast<IPR_Harmonic*>(p->routines.front().Get());
      ASSERT_NE(harmonic, nullptr);
      // The phase maps the draw onto one full turn. Uncentred, the offset 1 - a keeps the
      // oscillation's top at 1; centred, it is 0.
      const float phase = draw / 32767.0f * 2 * 3.1415927f;
      const float offset = c.centred ? 0 : 1 - a;
      EXPECT_FLOAT_EQ(harmonic->phase, phase);
      EXPECT_FLOAT_EQ(harmonic->offset, offset);
      EXPECT_FLOAT_EQ(harmonic->frequency, f);
      EXPECT_FLOAT_EQ(harmonic->amplitude, a);
      EXPECT_FLOAT_EQ(p->factors[2], std::cos(0.5f * f + phase) * a + offset);
    } else if (c.mode == 2) {
      auto* perlin = dynamic_cast<IPR_Perlin*>(p->routines.front().Get());
      ASSERT_NE(perlin, nullptr);
      // The noise scale is twice the amplitude, and the noise offset is the draw reduced mod
      // 32767, squared, plus 2.
      EXPECT_FLOAT_EQ(static_cast<float>(perlin->noise.scale), 2 * a);
      EXPECT_FLOAT_EQ(perlin->offset, c.centred ? 0 : 1 - a);
      EXPECT_EQ(perlin->noise.offset, (draw % 32767) * (draw % 32767) + 2);
    } else {
      // Modes 0 and 5 attach nothing and leave factors[2] at its starting 1.
      EXPECT_EQ(p->factors[2], 1);
    }
  }
}

}  // namespace
