#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "particle_fixtures.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/system/through_space_ctrl.h"

namespace {

using particle_fixtures::NewParticle;

// The axes a quad was written with: vertex 2 - vertex 0 is the width axis, vertex 0 -
// vertex 1 the height axis (corners m - a + b, m - a - b, m + a + b, m + a - b).
D3DXVECTOR3 WidthAxis(const DX_V::PCT* q) { return D3DXVECTOR3(q[2].x - q[0].x, q[2].y - q[0].y, 0); }
D3DXVECTOR3 HeightAxis(const DX_V::PCT* q) { return D3DXVECTOR3(q[0].x - q[1].x, q[0].y - q[1].y, 0); }

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Quads of width 20 and height 10 (an image half as high as wide): how they turn, size and
// fade with the block's orientation, the spin clock and the life envelopes.
TEST(QuadOrientationTest, AxesSizeAndAlphaTable) {
  struct Case {
    const char* what;
    int orientation;
    D3DXVECTOR3 velocity;
    float spinClock;  // the spin clock's time; the spin speed is stored as 20
    bool halfShrunk;  // halfway through a shrink to 0
    bool halfOpaque;  // an opacity factor of 0.5
    D3DXVECTOR3 width, height;
    uint32_t alpha;
  };
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  const Case cases[] = {
      {"fixed", 0, {3, 4, 0}, 0, false, false, {20, 0, 0}, {0, 10, 0}, 255},
      // Under row vectors the width axis turns onto the motion, not its mirror image.
      {"along the motion (3, 4)", 1, {3, 4, 0}, 0, false, false, {12, 16, 0}, {-8, 6, 0}, 255},
      {"moving down the screen", 1, {0, 5, 0}, 0, false, false, {0, 20, 0}, {-10, 0, 0}, 255},
      {"moving up the screen", 1, {0, -5, 0}, 0, false, false, {0, -20, 0}, {10, 0, 0}, 255},
      {"without motion", 1, {0, 0, 0}, 0, false, false, {20, 0, 0}, {0, 10, 0}, 255},
      {"spin 1 at clock 0.5",
       2,
       {3, 4, 0},
       0.5f,
       false,
       false,
       {20 * c, 20 * s, 0},
       {-10 * s, 10 * c, 0},
       255},
      {"halfway through its shrink", 0, {0, 0, 0}, 0, true, false, {10, 0, 0}, {0, 5, 0}, 255},
      {"opacity 0.5", 0, {0, 0, 0}, 0, false, true, {20, 0, 0}, {0, 10, 0}, 128},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ParticleSystemParams params;
    params.textureSets.emplace_back();
    params.textureSets.front().aspect = 0.5f;
    params.size.Set(20);
    params.orientation.Set(k.orientation);
    params.spinSpeed.Set(20);
    params.spinSpeed.clockTime = k.spinClock;
    params.sizeEnvelope.endFraction.Set(50);
    params.opacityVariation.Set(50);
    DS_SafePtr<ClassicParticle> p = NewParticle(D3DXVECTOR3(100, 50, 0));
    p->SetControlRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(1.0f)));
    p->velocity = k.velocity;
    p->values[3] = 1;  // spin
    p->values[0] = k.halfShrunk ? 0.75f : 0.25f;
    p->values[2] = k.halfOpaque ? 1.0f : 0.0f;
    ParticleList list{p};
    DX_V::PCT q[4];
    ASSERT_EQ(params.WriteQuads(q, 1, list), 1u);
    ExpectNear(WidthAxis(q), k.width);
    ExpectNear(HeightAxis(q), k.height);
    EXPECT_EQ(q[0].colour >> 24, k.alpha);
    EXPECT_NEAR((q[0].x + q[3].x) / 2, 100, 1e-3f);
    EXPECT_NEAR((q[0].y + q[3].y) / 2, 50, 1e-3f);
  }
  // A stored spin speed of 0 keeps the start rotation, whatever the clock.
  ParticleSystemParams still;
  still.size.Set(20);
  still.orientation.Set(2);
  still.spinSpeed.clockTime = 3;
  DS_SafePtr<ClassicParticle> p = NewParticle();
  p->values[3] = 1;
  ParticleList list{p};
  DX_V::PCT q[4];
  still.WriteQuads(q, 1, list);
  ExpectNear(WidthAxis(q), D3DXVECTOR3(20, 0, 0));
}

// Outward quads turn by the way out from the focus in the picture's plane: the depth takes
// no part, so a particle just right of the focus stays upright.
TEST(QuadOrientationTest, ThroughSpaceTurnsOutwardInThePlane) {
  struct Case {
    const char* what;
    D3DXVECTOR3 position;
    D3DXVECTOR3 width;
  };
  const Case cases[] = {
      {"0.1 px right of the focus", {100.1f, 100, 1}, {10, 0, 0}},
      {"above the focus", {100, 70, 1}, {0, -10, 0}},
      {"below and right, half way in", {130, 140, 0.5f}, {12, 16, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QXI_ThroughSpaceCtrl field;
    field.params.textureSets.emplace_back();
    field.params.size.Set(10);
    field.params.orientation.Set(1);
    field.focus.Set(D3DXVECTOR3(100, 100, 0));
    field.particles.push_back(NewParticle(k.position));
    DX_V::PCT q[4];
    ASSERT_EQ(field.WriteQuads(q, 1), 1u);
    ExpectNear(WidthAxis(q), k.width);
  }
}

// A trace particle aligned with the path takes the path's direction as its x axis, and
// flies off square to the path.
TEST(QuadOrientationTest, TraceAlignsItsDropsWithThePath) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    QXI_ParticleTrace trace;
    trace.params.orientation.Set(orientation);
    trace.speed.Set(7);
    trace.lifetime.Set(100);
    trace.Drop(D3DXVECTOR3(10, 20, 0), D3DXVECTOR3(3, 4, 0));
    ASSERT_EQ(trace.particles.size(), 1u);
    const ClassicParticle& p = *trace.particles.front();
    const D3DXVECTOR3 x(1, 0, 0);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &x, &p.transform);
    ExpectNear(turned, orientation == 1 ? D3DXVECTOR3(0.6f, 0.8f, 0) : x);
    EXPECT_NEAR(p.velocity.x * 0.6f + p.velocity.y * 0.8f, 0, 1e-4f);
    EXPECT_NEAR(D3DXVec3Length(&p.velocity), 7, 1e-4f);
  }
}

}  // namespace

namespace {

// Size and opacity read the same life: each quad asks its particle's control routine once.
TEST(QuadOrientationTest, EachQuadAsksTheLifetimeOnce) {
  struct CountedLife : IPR_ConstantAge {
    using IPR_ConstantAge::IPR_ConstantAge;
    float GetLifetime() const override {
      ++asked;
      return lifetime;
    }
    mutable int asked = 0;
  };
  ParticleSystemParams params;
  params.size.Set(20);
  params.sizeEnvelope.endFraction.Set(50);
  params.opacityEnvelope.endFraction.Set(50);
  ParticleList list;
  auto* life = new CountedLife(2.0f);
  for (int i = 0; i < 3; ++i) {
    list.push_back(particle_fixtures::NewParticle());
    list.back()->SetControlRoutine(DS_SafePtr<InnerParticleRoutine>(i == 1 ? life : new CountedLife(2.0f)));
    list.back()->values[0] = 1.5f;
  }
  DX_V::PCT q[12];
  ASSERT_EQ(params.WriteQuads(q, 3, list), 3u);
  EXPECT_EQ(life->asked, 1);
  // Three quarters through a life whose shrink starts halfway: half size.
  EXPECT_NEAR(q[6].x - q[4].x, 10, 1e-4f);
}

}  // namespace
