/*
 * Checks what each particle effect does to a particle, both through an emitter-style effects
 * vector and through wrappers applied alone. Make builds the stored wrapper for an effect class.
 * Born runs a list the way an emitter's particle gets it: list appended, particle prepared,
 * effects vector attached as a transform and reset, then each Update applies it. The table test
 * has one row per behaviour, with birth state, update steps and a check of rotation, size, colour,
 * force, displacement or texture cells. Later tests cover random draws set by hand, exact matrix
 * products, parameters shared between particles, and motion laws that act only at birth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "core/math/noise.h"
#include "geometry/graphs/keyed_graphs.h"
#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "node_fixtures.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/effects_vector.h"
#include "particles_nodes/effects/force_effects.h"
#include "particles_nodes/effects/look_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/effects/wave_effects.h"
#include "particles_nodes/laws/centred_laws.h"

namespace {

using Effect = DS_SafePtr<QXI_ParticlSystem_Effect>;

// 90 degrees in radians, as a float.
constexpr float kQuarterTurn = 1.5707964f;

// A stored effect of class T (as its reader makes it), set up by `setup`.
template <class T, class Setup>
Effect Make(Setup setup) {
  // Setup gets the wrapper, so it can set T's fields; the Effect pointer then takes ownership.
  auto* effect = new QXI_PtclSysEffect<T>();
  setup(*effect);
  return Effect(effect);
}

template <class T>
Effect Make() {
  return Make<T>([](T&) {});
}

D3DXMATRIX RotationZ(float radians) {
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, radians);
  return m;
}

D3DXMATRIX Scaling(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, 1);
  return m;
}

// Scaling by 1 in x and y, with z fixed at 1, is the identity.
D3DXMATRIX Identity() { return Scaling(1, 1); }

// Compares entry by entry within 1e-5; a failure names the row and column.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), 1e-5f) << "entry " << r << c;
  }
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// A particle born from an emitter's effect list: its effects vector reset and applied
// with dt 0, as an emitter's particle is.
class Born {
 public:
  explicit Born(const std::vector<Effect>& effects,
                const std::function<void(PtclSysParticle&)>& prepare = nullptr,
                const QXI_SmartGeom<QXI_VGeom2D>* source = nullptr) {
    for (const Effect& e : effects) list_.Append(e);
    // Runs before the vector exists, so birth state such as life fraction, velocity or parent is
    // in place when the reset applies the effects.
    if (prepare) prepare(particle);
    // The vector receives this list's address and the optional source figure. Once added, the
    // particle owns it, and vector_ is kept only to reach its clock.
    vector_ = new PtclTr_EffectsVector(&list_, source);
    particle.AddTransform(DS_SafePtr<QXI_PtclTransform>(vector_));
    // The reset gives the particle its own copies of the effects and applies them at birth.
    particle.ResetTransforms();
  }
  const EffectClock& Clock() const { return vector_->Clock(); }

  PtclSysParticle particle;

 private:
  EffectList list_;
  PtclTr_EffectsVector* vector_;
};

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGeometryClasses(); }
};

TEST_F(EffectsTest, EachEffectChangesTheParticleAsItShould) {
  struct Row {
    const char* name;
    std::vector<Effect> effects;
    std::function<void(PtclSysParticle&)> prepare;  // before birth
    std::vector<float> steps;                       // updates after birth
    std::function<void(const PtclSysParticle&, const EffectClock&)> check;
  };
  auto lifeAt = [](float f) { return [f](PtclSysParticle& p) { p.lifeFraction = f; }; };
  auto movingAt = [](D3DXVECTOR3 v) { return [v](PtclSysParticle& p) { p.velocity = v; }; };
  auto spin = [](int direction) {
    return Make<QXI_PtclSysEffect_Spin>([direction](QXI_PtclSysEffect_Spin& e) {
      e.speed.param->base.Set(360);
      e.direction.mode->Value() = direction;
    });
  };
  auto scroll = [](int direction) {
    // Direction 0 slides u by minus speed × time, 1 by plus and 2 slides v by minus. A 0.5 s step
    // is capped at 0.2, giving 0.2 widths, while steps of 0.1 and 0.05 add up to 0.15.
    return Make<QXI_PtclSysEffect_ScrollTex>([direction](QXI_PtclSysEffect_ScrollTex& e) {
      e.speed->Set(200);  // one texture width per second
      e.direction->Value() = direction;
    });
  };
  auto cells = [](float u0, float u1, float v0, float v1) {
    return [=](const PtclSysParticle& p, const EffectClock&) {
      EXPECT_FLOAT_EQ(p.cells[0], u0);
      EXPECT_FLOAT_EQ(p.cells[1], u1);
      EXPECT_FLOAT_EQ(p.cells[2], v0);
      EXPECT_FLOAT_EQ(p.cells[3], v1);
    };
  };
  auto rotation = [](D3DXMATRIX m) {
    return [m](const PtclSysParticle& p, const EffectClock&) { ExpectMatrixNear(p.rotation, m); };
  };
  auto size = [](float s) {
    return [s](const PtclSysParticle& p, const EffectClock&) { EXPECT_NEAR(p.size, s, 1e-6f); };
  };
  // Checks acceleration: gravitation at its default 270 degrees pulls towards +y, down the screen.
  auto force = [](D3DXVECTOR3 f) {
    return [f](const PtclSysParticle& p, const EffectClock&) { ExpectNear(p.acceleration, f); };
  };
  // Amplitude 1: the size falls to 0 at the wave's top.
  auto pulsation = [](int mode) {
    // Size is 1 minus amplitude × (wave + 1) / 2. In modes 0 and 2 the rows expect a cosine of 2.5
    // × elapsed seconds, which is 0.5 at 0.2 s and at its top at 0 s.
    return Make<QXI_PtclSysEffect_Pulsation>([mode](QXI_PtclSysEffect_Pulsation& e) {
      e.wave->amplitude.Set(100);
      e.wave->mode.Value() = mode;
    });
  };
  auto axes = [](D3DXVECTOR3 x, D3DXVECTOR3 y) {
    return [x, y](const PtclSysParticle& p, const EffectClock&) {
      ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(1, 0, 0)), x);
      ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(0, 1, 0)), y);
    };
  };
  // Mode 1 turns the x axis onto the motion; mode 2 mirrors in x only when moving towards -x; mode
  // 3 mirrors in y only when moving down the screen, towards +y.
  auto facing = [](int mode) {
    return Make<QXI_OrientationInMotion>([mode](QXI_OrientationInMotion& e) { e.mode->Value() = mode; });
  };
  auto colour = [](D3DXVECTOR3 c) {
    return [c](const PtclSysParticle& p, const EffectClock&) { ExpectNear(p.colour, c); };
  };
  // Drag 100 is -0.01, so at speed 2 it gives 0.01 × 2 × 2 = 0.04 against the motion.
  auto drag = Make<QXI_PtclSysEffect_ForceDrag>([](QXI_PtclSysEffect_ForceDrag& e) { e.drag->Set(100); });
  // The low byte is the first channel, so life 0 gives (1, 0, 0) and life 1 gives the last entry,
  // (0, 0, 1).
  auto rgb = Make<QXI_PtclSysEffect_ColorD>([](QXI_PtclSysEffect_ColorD& e) {
    e.colors->colours.Value().second = {0x0000FF, 0x00FF00, 0xFF0000};
  });
  // Index 1 is the size value; the graph falls from 1 at birth to 0 at the end of life.
  auto straightLine = Make<QXI_PtclSysEff_Graph>([](QXI_PtclSysEff_Graph& e) {
    e.index = 1;
    e.graph->SetGraph(LineGraph({{0, 1}, {1, 0}}));
  });

  // Matrix effects compose in list order: the angle's turn, then the mode-2 mirror, gives
  // RotationZ × Scaling(-1, 1). Spin 360 is degrees per life, so a quarter of life is a quarter
  // turn and a full life returns to the identity. The spiner turns by age instead: 0.25 s at 360
  // per second is 90 degrees, whatever the life fraction.
  const Row rows[] = {
      {"a step over 0.2 s counts as 0.2 s",
       {Make<QXI_PtclSysEffect_BgTex>()},
       nullptr,
       {0.5f, 0.1f},
       [](const PtclSysParticle& p, const EffectClock& clock) {
         // The 0.5 s step is capped at 0.2, so elapsed is 0.2 + 0.1 = 0.3, while the last step
         // stays 0.1.
         EXPECT_FLOAT_EQ(clock.elapsed, 0.3f);
         EXPECT_FLOAT_EQ(clock.step, 0.1f);
         EXPECT_TRUE(p.flags & PtclSysParticle::kWantsBackground);
       }},
      {"two matrix effects compose in list order",
       {Make<QXI_PtclSysEffect_AngleBase>(
            [](QXI_PtclSysEffect_AngleBase& e) { e.angle.param->base.Set(90); }),
        Make<QXI_OrientationInMotion>([](QXI_OrientationInMotion& e) { e.mode->Value() = 2; })},
       movingAt({-1, 0, 0}),
       {0.1f},
       rotation(RotationZ(kQuarterTurn) * Scaling(-1, 1))},
      {"spin 360 turns a quarter at a quarter of the life",
       {spin(0)},
       lifeAt(0.25f),
       {0.1f},
       rotation(RotationZ(kQuarterTurn))},
      {"spin direction 1 turns the other way",
       {spin(1)},
       lifeAt(0.25f),
       {0.1f},
       rotation(RotationZ(-kQuarterTurn))},
      {"spin 360 turns once over the life", {spin(0)}, lifeAt(1), {0.1f}, rotation(Identity())},
      {"spiner 360 turns by the age in seconds",
       {Make<QXI_PtclSysEffect_Spiner>([](QXI_PtclSysEffect_Spiner& e) { e.speed.param->base.Set(360); })},
       lifeAt(0.9f),
       {0.125f, 0.125f},
       rotation(RotationZ(kQuarterTurn))},
      {"angle graph of a constant 0.25",
       {Make<QXI_PtclSysEffect_AngleDyn>([](QXI_PtclSysEffect_AngleDyn& e) {
         // The graph's value is in turns: 0.25 at any life gives a quarter turn.
         e.graph->SetGraph(LineGraph({{0, 0.25f}, {1, 0.25f}}));
       })},
       lifeAt(0.6f),
       {0.1f},
       rotation(RotationZ(kQuarterTurn))},
      {"facing the motion",
       {facing(1)},
       movingAt({3, 4, 0}),
       {0.1f},
       axes({0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0})},
      {"facing the motion with the parent's",
       {facing(1)},
       [](PtclSysParticle& p) {
         // Facing adds the parent's velocity: (1, 0) plus (2, 4) is (3, 4), giving the same axes
         // as the row before.
         p.parent = DS_SafePtr<PtclSysParticle>(new PtclSysParticle());
         p.parent->velocity = D3DXVECTOR3(2, 4, 0);
         p.velocity = D3DXVECTOR3(1, 0, 0);
       },
       {0.1f},
       axes({0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0})},
      {"mirror in y moving down the screen",
       {facing(3)},
       movingAt({0, 5, 0}),
       {0.1f},
       axes({1, 0, 0}, {0, -1, 0})},
      {"no mirror in y moving up", {facing(3)}, movingAt({0, -5, 0}), {0.1f}, rotation(Identity())},
      {"no mirror in y moving across", {facing(3)}, movingAt({5, 0, 0}), {0.1f}, rotation(Identity())},
      {"mirror in x needs motion towards -x",
       {Make<QXI_OrientationInMotion>([](QXI_OrientationInMotion& e) { e.mode->Value() = 2; })},
       movingAt({0, 5, 0}),
       {0.1f},
       rotation(Identity())},
      {"facing the motion at rest",
       {Make<QXI_OrientationInMotion>([](QXI_OrientationInMotion& e) { e.mode->Value() = 1; })},
       nullptr,
       {0.1f},
       rotation(Identity())},
      {"align without a source figure",
       {Make<QXI_PtclSysEffect_AlignToSource>()},
       nullptr,
       {0.1f},
       rotation(Identity())},
      {"swinging by 90 degrees at the wave's top",
       {Make<QXI_PtclSysEffect_Swinging>()},
       nullptr,
       {0},
       rotation(RotationZ(kQuarterTurn))},
      {"pulsation of amplitude 1 at the wave's top", {pulsation(0)}, nullptr, {0}, size(0)},
      {"pulsation in mode 1 is two octaves of value noise",
       {pulsation(1)},
       nullptr,
       {0.2f},
       size(1 - (static_cast<float>(OctaveValueNoise1D(2, 2.5 * 0.2f, 2.0, 0.5)) + 1) * 0.5f)},
      {"the wave runs on the time elapsed, not the step",
       {pulsation(0)},
       nullptr,
       {0.1f, 0.1f},
       size(1 - (std::cos(0.5f) + 1) * 0.5f)},
      {"pulsation in mode 2 is the cosine",
       {pulsation(2)},
       nullptr,
       {0.2f},
       size(1 - (std::cos(0.5f) + 1) * 0.5f)},
      {"vibration by 50 along 90 degrees",
       {Make<QXI_PtclSysEffect_Vibration>()},
       nullptr,
       {0},
       [](const PtclSysParticle& p, const EffectClock&) {
         // The default vibration moves 50 units along 90 degrees, which is up the screen, towards
         // negative y.
         ExpectNear(p.displacement, D3DXVECTOR3(0, -50, 0));
       }},
      {"deformation of amplitude 0",
       {Make<QXI_PtclSysEffect_Deformation>(
           [](QXI_PtclSysEffect_Deformation& e) { e.wave->amplitude.Set(0); })},
       nullptr,
       {0},
       [](const PtclSysParticle& p, const EffectClock&) { ExpectMatrixNear(p.localMatrix, Identity()); }},
      {"deformation stretches along its direction",
       {Make<QXI_PtclSysEffect_Deformation>(
           [](QXI_PtclSysEffect_Deformation& e) { e.wave->amplitude.Set(100); })},
       nullptr,
       {0},
       [](const PtclSysParticle& p, const EffectClock&) { ExpectMatrixNear(p.localMatrix, Scaling(1, 2)); }},
      {"deformation stretches along 30 degrees, up and right on screen",
       {Make<QXI_PtclSysEffect_Deformation>([](QXI_PtclSysEffect_Deformation& e) {
         // Along 30 degrees is (cos 30, -0.5): up and right, since y points down.
         e.direction->Set(30);
         e.wave->amplitude.Set(100);  // 1 + 1 x 1: doubled
       })},
       nullptr,
       {0},
       [](const PtclSysParticle& p, const EffectClock&) {
         const D3DXVECTOR3 along(std::cos(kQuarterTurn / 3), -0.5f, 0),
             across(0.5f, std::cos(kQuarterTurn / 3), 0);
         ExpectNear(AxisImage(p.localMatrix, along), along * 2);
         ExpectNear(AxisImage(p.localMatrix, across), across);
       }},
      {"colour gradient at a quarter of the life",
       {Make<QXI_PtclSysEffect_ColorD>([](QXI_PtclSysEffect_ColorD& e) {
         // Mode 1 reads the gradient instead of the colour list. At life 0.25 each channel goes a
         // quarter of the way: 200 to 150, 0 to 25, 40 to 90.
         e.colors->mode.Value() = 1;
         // From (200, 0, 40) to (0, 100, 240), each channel apart.
         e.colors->gradient.Value().second = {{0.0f, 0x2800C8}, {1.0f, 0xF06400}};
       })},
       lifeAt(0.25f),
       {0.1f},
       colour(D3DXVECTOR3(150, 25, 90) / 255)},
      {"colour at the start of the life",
       {rgb},
       lifeAt(0),
       {0.1f},
       [](const PtclSysParticle& p, const EffectClock&) { ExpectNear(p.colour, D3DXVECTOR3(1, 0, 0)); }},
      {"colour reaches the last entry at life 1",
       {rgb},
       lifeAt(1),
       {0.1f},
       [](const PtclSysParticle& p, const EffectClock&) { ExpectNear(p.colour, D3DXVECTOR3(0, 0, 1)); }},
      {"scroll direction 0", {scroll(0)}, nullptr, {0.5f}, cells(-0.2f, 0.8f, 0, 1)},
      {"scroll adds up each step", {scroll(1)}, nullptr, {0.1f, 0.05f}, cells(0.15f, 1.15f, 0, 1)},
      {"scroll direction 1", {scroll(1)}, nullptr, {0.5f}, cells(0.2f, 1.2f, 0, 1)},
      {"scroll direction 2", {scroll(2)}, nullptr, {0.5f}, cells(0, 1, -0.2f, 0.8f)},
      {"gravitation 10 at 270 degrees",
       {Make<QXI_PtclSysEffect_ForceGravitation>(
           [](QXI_PtclSysEffect_ForceGravitation& e) { e.strength->Set(10); })},
       nullptr,
       {0.1f, 0.1f},
       force({0, 10, 0})},
      {"drag at speed 2", {drag}, movingAt({2, 0, 0}), {0.1f}, force({-0.04f, 0, 0})},
      {"a child's drag counts its parent's velocity",
       {drag},
       [](PtclSysParticle& p) {
         // Drag uses the sum of both velocities, speed 2, so the force matches the row for speed 2
         // alone.
         p.parent = DS_SafePtr<PtclSysParticle>(new PtclSysParticle());
         p.parent->velocity = D3DXVECTOR3(1, 0, 0);
         p.velocity = D3DXVECTOR3(1, 0, 0);
       },
       {0.1f},
       force({-0.04f, 0, 0})},
      {"drag at rest", {drag}, nullptr, {0.1f}, force({0, 0, 0})},
      {"a drag too strong for the step stops the particle within it, no further",
       {Make<QXI_PtclSysEffect_ForceDrag>([](QXI_PtclSysEffect_ForceDrag& e) { e.drag->Set(0xFFFFFFFFu); })},
       movingAt({2, 0, 0}),
       {0.1f},
       force({-20, 0, 0})},  // 1 / 0.1 s x -2: the velocity's own size over the step
      {"motion law at birth",
       {Make<QXI_PtclSysEffect_MotionLaw>()},
       nullptr,
       {0.1f},
       [](const PtclSysParticle& p, const EffectClock&) { ExpectNear(p.velocity, D3DXVECTOR3(100, 0, 0)); }},
      {"variator by default",
       {Make<QXI_PtclSysEff_VariatorMF>([](QXI_PtclSysEff_VariatorMF& e) { e.index = 1; })},
       nullptr,
       {0.1f},
       [](const PtclSysParticle& p, const EffectClock&) { EXPECT_EQ(p.size, 1.0f); }},
      {"variator at 200 % with 50 % spread",
       {Make<QXI_PtclSysEff_VariatorMF>([](QXI_PtclSysEff_VariatorMF& e) {
         // The drawn factor lies between base × (1 - spread) and base, here 2 × 0.5 to 2, so the
         // size lands between 1 and 2.
         e.index = 1;
         e.factor.param->base.Set(200);
         e.factor.param->spread.Set(50);
       })},
       nullptr,
       {0.1f},
       [](const PtclSysParticle& p, const EffectClock&) {
         EXPECT_GE(p.size, 1.0f);
         EXPECT_LE(p.size, 2.0f);
       }},
      {"line graph half-way", {straightLine}, lifeAt(0.5f), {0.1f}, size(0.5f)},
      {"line graph at the end of the life", {straightLine}, lifeAt(1), {0.1f}, size(0)},
      {"an index beyond the floats changes nothing",
       {Make<QXI_PtclSysEffect_Pulsation>(
            [](QXI_PtclSysEffect_Pulsation& e) { e.index = PtclSysParticle::kValueCount; }),
        Make<QXI_PtclSysEff_VariatorMF>([](QXI_PtclSysEff_VariatorMF& e) {
          // Both kValueCount and -1 fall outside the particle's values, so neither the pulsation
          // nor the 300 % variator touches the size.
          e.index = -1;
          e.factor.param->base.Set(300);
        })},
       nullptr,
       {0.1f},
       size(1)},
  };
  // Each row gets a fresh Born, so no state carries between rows.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Born born(row.effects, row.prepare);
    for (float dt : row.steps) born.particle.Update(dt);
    row.check(born.particle, born.Clock());
  }
}

// The normal is taken at the particle's world position, away from its parent's centre,
// from the source figure the parameter holds now.
TEST_F(EffectsTest, AlignToSourceTurnsTheXAxisOntoTheNormalAtTheWorldPosition) {
  auto sphereAt = [](const D3DXVECTOR3& centre) {
    auto* sphere = new QXI_VGeom2D_Sphere();
    sphere->centre.Set(centre);
    return DS_SafePtr<QXI_VGeom2D>(sphere);
  };
  // The test holds the source and passes it to Born, so replacing its figure later reaches the
  // living particle.
  QXI_SmartGeom<QXI_VGeom2D> source;
  source.Set(sphereAt(D3DXVECTOR3(100, 100, 0)));
  Born born(
      {Make<QXI_PtclSysEffect_AlignToSource>()},
      [](PtclSysParticle& p) {
        p.parent = DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(90, 100, 0)));
        // Attached makes the position relative to the parent, as the world position in the comment
        // below shows.
        p.flags |= PtclSysParticle::kAttached;
        p.position = D3DXVECTOR3(13, 4, 0);  // at (103, 104): (3, 4) off the centre
      },
      &source);
  born.particle.Update(0.1f);
  // (3, 4) normalised is (0.6, 0.8); the y axis is that direction turned a quarter.
  ExpectNear(AxisImage(born.particle.rotation, D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(0.6f, 0.8f, 0));
  ExpectNear(AxisImage(born.particle.rotation, D3DXVECTOR3(0, 1, 0)), D3DXVECTOR3(-0.8f, 0.6f, 0));

  source.Set(sphereAt(D3DXVECTOR3(103, 100, 0)));  // replaced while the particle lives
  // The offset is now (0, 4) from (103, 100), so the x axis points along +y.
  born.particle.Update(0.1f);
  ExpectNear(AxisImage(born.particle.rotation, D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(0, 1, 0));
}

// The random values a copy drew, set by hand on wrappers used alone (at the life
// fraction 0.25).
TEST_F(EffectsTest, AngleEffectsTurnByTheirCopysDraws) {
  struct Row {
    const char* name;
    Effect effect;
    float degrees;
  };
  // Base 90 and spread 30 at drawn position p give 90 - 30 + 60 × p degrees, which is 75 at p
  // 0.25.
  auto angle = [](float position) {
    return [position](RandomAnglePair& pair) {
      pair.param->base.Set(90);
      pair.param->spread.Set(30);
      pair.spreadPosition = position;
    };
  };
  // Direction 2 uses the copy's own sign, while direction 0 ignores it.
  auto spin = [](int direction, float sign, unsigned spread, float position) {
    return Make<QXI_PtclSysEffect_Spin>([=](QXI_PtclSysEffect_Spin& e) {
      e.speed.param->base.Set(360);
      e.speed.param->spread.Set(spread);
      e.speed.spreadPosition = position;
      e.direction.mode->Value() = direction;
      e.direction.sign = sign;
    });
  };
  const Row rows[] = {
      {"rotation at a quarter of its range",
       Make<QXI_PtclSysEffect_Rotation>([&](QXI_PtclSysEffect_Rotation& e) { angle(0.25f)(e.angle); }),
       90 - 30 + 60 * 0.25f},
      {"angle at a quarter of its range",
       Make<QXI_PtclSysEffect_AngleBase>([&](QXI_PtclSysEffect_AngleBase& e) { angle(0.25f)(e.angle); }), 75},
      {"spin with its own sign", spin(2, -1, 0, 1), -90},
      {"spin with its own sign, positive", spin(2, 1, 0, 1), 90},
      {"spin direction 0 ignores the sign", spin(0, -1, 0, 1), 90},
      // ((1 - 0.5) x 0.5 + 0.5) x 360 degrees over the life, a quarter of it passed.
      {"spin with half a spread", spin(0, 1, 50, 0.5f), 0.75f * 90},
      {"graph angle with its own sign", Make<QXI_PtclSysEffect_AngleDyn>([](QXI_PtclSysEffect_AngleDyn& e) {
         e.graph->SetGraph(LineGraph({{0, 0}, {1, 1}}));  // a quarter turn at 0.25
         e.direction.mode->Value() = 2;
         e.direction.sign = -1;
       }),
       -90},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtclSysParticle p;
    p.lifeFraction = 0.25f;
    // Applied straight to the stored wrapper at life 0.25, so a 360-per-life spin turns 360 × 0.25
    // = 90 degrees before sign and spread.
    dynamic_cast<QXI_PtclTransform&>(*row.effect).Apply(0.1f, p);
    ExpectMatrixNear(p.rotation, RotationZ(row.degrees * kQuarterTurn / 90));
  }
}

// A turn (a spin's or a swing's) multiplies the rotation the particle has by the effect's,
// after it, summed as the platform's multiply sums: bit for bit its product, whatever the
// rotation held before. The effect's own turn is what it makes of an unturned particle.
TEST_F(EffectsTest, TurnsAreThePlatformsProductBitForBit) {
  D3DXMATRIX full;
  // No entry is zero: 0.1 × (k + 1) - 0.75 runs from -0.65 to 0.85.
  for (int k = 0; k < 16; ++k) full.m[k / 4][k % 4] = 0.1f * static_cast<float>(k + 1) - 0.75f;
  // Negative zeros and a -1 check that signs come out exactly as in the platform's multiply.
  D3DXMATRIX signedZeros = Identity();
  signedZeros._12 = -0.0f;
  signedZeros._43 = -0.0f;
  signedZeros._22 = -1;
  const D3DXMATRIX priors[] = {Identity(), RotationZ(0.3f) * Scaling(-1, 2), full, signedZeros};
  const std::pair<const char*, Effect> turners[] = {
      {"spin", Make<QXI_PtclSysEffect_AngleBase>(
                   [](QXI_PtclSysEffect_AngleBase& e) { e.angle.param->base.Set(37); })},
      {"swing", Make<QXI_PtclSysEffect_Swinging>()},
  };
  for (const auto& [name, effect] : turners) {
    SCOPED_TRACE(name);
    QXI_PtclTransform& transform = dynamic_cast<QXI_PtclTransform&>(*effect);
    PtclSysParticle unturned;
    transform.Apply(0.1f, unturned);
    const D3DXMATRIX turn = unturned.rotation;
    // The turn must differ from the identity bit for bit, or every comparison would pass
    // trivially.
    ASSERT_NE(std::memcmp(&turn, &priors[0], sizeof turn), 0);
    for (size_t i = 0; i < sizeof(priors) / sizeof(priors[0]); ++i) {
      PtclSysParticle p;
      p.rotation = priors[i];
      transform.Apply(0.1f, p);
      D3DXMATRIX expected;
      // The prior goes on the left and the turn on the right, so the effect's turn comes after the
      // rotation the particle already held.
      D3DXMatrixMultiply(&expected, &priors[i], &turn);
      EXPECT_EQ(std::memcmp(&p.rotation, &expected, sizeof expected), 0) << "prior " << i;
    }
  }
}

TEST_F(EffectsTest, AResetReplacesTheCopies) {
  Born born({Make<QXI_PtclSysEffect_AngleBase>(
      [](QXI_PtclSysEffect_AngleBase& e) { e.angle.param->base.Set(90); })});
  // A second reset must replace the copies rather than add to them, so the update still gives one
  // quarter turn.
  born.particle.ResetTransforms();  // as a refreshed physics does
  born.particle.Update(0.1f);
  ExpectMatrixNear(born.particle.rotation, RotationZ(kQuarterTurn));
}

TEST_F(EffectsTest, AWrapperUsedAloneSeesAClockAtZero) {
  QXI_PtclSysEffect<QXI_PtclSysEffect_Vibration> vibration;
  QXI_PtclSysEffect<QXI_PtclSysEffect_ScrollTex> scroll;
  QXI_PtclTransform* transforms[] = {&vibration, &scroll};
  PtclSysParticle p;
  // Three calls with dt 5: the vibration stays at its time-zero displacement and the scroll at
  // cell 0, so a wrapper used alone does not advance its clock.
  for (int i = 0; i < 3; ++i) {
    p.displacement = D3DXVECTOR3(0, 0, 0);
    for (QXI_PtclTransform* t : transforms) EXPECT_TRUE(t->Apply(5, p));
    ExpectNear(p.displacement, D3DXVECTOR3(0, -50, 0));
    EXPECT_EQ(p.cells[0], 0);
  }
}

TEST_F(EffectsTest, ParticlesOfOneListDrawTheirOwnValuesAndShareTheParameters) {
  // Base 200 with spread 100 lets the drawn factor fall anywhere from 0 to 2.
  auto variator = Make<QXI_PtclSysEff_VariatorMF>([](QXI_PtclSysEff_VariatorMF& e) {
    e.index = 1;
    e.factor.param->base.Set(200);
    e.factor.param->spread.Set(100);
  });
  auto greys = Make<QXI_PtclSysEffect_ColorV>([](QXI_PtclSysEffect_ColorV& e) {
    auto& colours = e.colors->colours.Value().second;
    colours.clear();
    // 101 greys from 0 to 0xC8C8C8, rising by 2 per channel each step.
    for (unsigned long i = 0; i <= 100; ++i) colours.push_back(i * 0x020202);
  });
  auto shaking = Make<QXI_PtclSysEffect_Vibration>(
      [](QXI_PtclSysEffect_Vibration& e) { e.useRandomPhase->Value() = 1; });
  // Seeds the standard C generator before both births.
  std::srand(42);
  Born first({variator, greys, shaking});
  Born second({variator, greys, shaking});
  for (Born* b : {&first, &second}) b->particle.Update(0.1f);
  EXPECT_NE(first.particle.size, second.particle.size);
  EXPECT_NE(first.particle.colour, second.particle.colour);
  EXPECT_NE(first.particle.displacement, second.particle.displacement);

  // One change of the stored effect's parameter moves both.
  const float sizes[] = {first.particle.size, second.particle.size};
  // Doubling the shared base from 200 to 400 doubles both sizes, and each keeps its own draw.
  static_cast<QXI_PtclSysEff_VariatorMF&>(*variator).factor.param->base.Set(400);
  // Each colour stays over the life.
  const D3DXVECTOR3 colours[] = {first.particle.colour, second.particle.colour};
  // Moving to life 1 must not change the grey each particle drew.
  first.particle.lifeFraction = second.particle.lifeFraction = 1;
  for (Born* b : {&first, &second}) b->particle.Update(0.1f);
  EXPECT_FLOAT_EQ(first.particle.size, 2 * sizes[0]);
  EXPECT_FLOAT_EQ(second.particle.size, 2 * sizes[1]);
  EXPECT_EQ(first.particle.colour, colours[0]);
  EXPECT_EQ(second.particle.colour, colours[1]);
}

// A law that attaches a transform does so while the particle resets its transforms.
TEST_F(EffectsTest, AMotionLawEffectAttachesItsLawsTransformAtBirth) {
  auto tunnel = Make<QXI_PtclSysEffect_MotionLaw>([](QXI_PtclSysEffect_MotionLaw& e) {
    auto* law = new QXI_PtclSysMLCentred_Tunel();
    law->depth.Set(100);
    e.law = DS_SafePtr<QXI_PtclSys_MotionLaw>(law);
  });
  // Twenty births in a row, each checked the same way.
  for (int i = 0; i < 20; ++i) {
    Born born({tunnel, Make<QXI_PtclSysEffect_BgTex>()},
              [](PtclSysParticle& p) { p.position = D3DXVECTOR3(3, 4, 0); });
    // Two transforms: the effects vector and the one the tunnel law attached during the reset.
    ASSERT_EQ(born.particle.transforms.size(), 2u);
    EXPECT_TRUE(born.particle.flags & PtclSysParticle::kPlacedByDisplacement);
    ExpectNear(born.particle.velocity, D3DXVECTOR3(-3, -4, 0));  // the tunnel ran at birth
    // By half life the size has fallen below 1.
    born.particle.lifeFraction = 0.5f;
    born.particle.Update(0.1f);
    EXPECT_LT(born.particle.size, 1);
  }
}

TEST_F(EffectsTest, TheMotionLawActsOnlyAtBirth) {
  Born born({Make<QXI_PtclSysEffect_MotionLaw>()},
            [](PtclSysParticle& p) { p.position = D3DXVECTOR3(3, 4, 0); });
  EXPECT_EQ(born.particle.position, D3DXVECTOR3(3, 4, 0));  // no shape: the position stays
  // The default law sets (100, 0, 0) at birth. After the velocity is set by hand, later updates
  // leave it unchanged.
  ExpectNear(born.particle.velocity, D3DXVECTOR3(100, 0, 0));
  born.particle.velocity = D3DXVECTOR3(1, 2, 3);
  for (int i = 0; i < 3; ++i) born.particle.Update(0.1f);
  EXPECT_EQ(born.particle.velocity, D3DXVECTOR3(1, 2, 3));
}

}  // namespace
