/*
 * Checks the radial rays generator: its stored block, the rays it writes to layer 0, and how
 * count, seed, regularity, rotation mode and timeline shape them. Rays() turns each written quad
 * back into a far-end point and a width, so the tests can compare angles and lengths. Fan() gives
 * the common settings that the cases then vary.
 */
#include "objects/generators/radial_rays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "generator_fixtures.h"

namespace {

using namespace generator_fixtures;
using sprite_fixtures::ReadWhole;

using RadialRaysTest = GeneratorTest;

TEST_F(RadialRaysTest, TheBlockReadsEveryField) {
  const GeneratorValues v;
  ArchiveWriter w;
  // Regularity stored as 30 reads as 0.7 and rotation speed 100 as 2; the fade floor 40 and swing
  // amplitude 50 that follow read as 0.6 and 1.
  w.Block(L"DS_RadialRays", 1).UInt(120).UInt(14).UInt(9).Int(1).Int(2).UInt(77).UInt(30).UInt(100).Int(2);
  w.UInt(40).UInt(50);
  WriteStaticBlock(w);
  const auto r = ReadWhole<DS_RadialRays>(w.bytes());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->length.Value(), 120u);
  EXPECT_EQ(r->width.Value(), 14u);
  EXPECT_EQ(r->count.Value(), 9u);
  EXPECT_EQ(r->textureSlot.Value(), 1);
  EXPECT_EQ(r->irregular.Value(), 2);
  EXPECT_EQ(r->seed.Value(), 77u);
  EXPECT_FLOAT_EQ(r->regularity.ScaledValue(), 0.7f);
  EXPECT_FLOAT_EQ(r->rotationSpeed.ScaledValue(), 2.0f);
  EXPECT_EQ(r->rotationMode.Value(), 2);
  EXPECT_FLOAT_EQ(r->fadeFloor.ScaledValue(), 0.6f);
  EXPECT_FLOAT_EQ(r->swingAmplitude.ScaledValue(), 1.0f);
  EXPECT_EQ(r->origin.Value(), v.origin);
}

// The rays of layer 0: each one's far end (from the origin) and width.
struct Ray {
  D3DXVECTOR3 end;
  float width;
};

// Vertices 2 and 3 of a quad are its far edge: their midpoint less the origin is the ray's end,
// and their distance is the ray's width, with z dropped.
std::vector<Ray> Rays(const DS_ParticlesObj& object, const D3DXVECTOR3& origin) {
  std::vector<Ray> rays;
  const SpriteLayer& layer = object.Layer(0);
  for (uint32_t i = 0; i < layer.count; ++i) {
    const DX_V::PCT* q = &layer.vertices[4 * i];
    const D3DXVECTOR3 a(q[2].x, q[2].y, 0), b(q[3].x, q[3].y, 0);
    const D3DXVECTOR3 across = a - b;
    rays.push_back({(a + b) / 2 - origin, D3DXVec3Length(&across)});
  }
  return rays;
}

// Rays from (50, 60), 100 long and 10 wide; other fields keep their defaults.
DS_RadialRays Fan(uint32_t count) {
  DS_RadialRays gen;
  gen.origin.Set(D3DXVECTOR3(50, 60, 0));
  gen.length.Set(100);
  gen.width.Set(10);
  gen.count.Set(count);
  return gen;
}

TEST_F(RadialRaysTest, RegularRaysSpreadEvenlyAndTurnWithTheMode) {
  DS_RadialRays gen = Fan(4);
  Running<DS_RadialRays> run(gen);
  const std::vector<Ray> rays = Rays(*run.object, D3DXVECTOR3(50, 60, 0));
  // Four regular rays step a quarter turn each, starting along +x.
  const D3DXVECTOR3 ends[4] = {{100, 0, 0}, {0, 100, 0}, {-100, 0, 0}, {0, -100, 0}};
  ASSERT_EQ(rays.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(rays[i].end.x, ends[i].x, 1e-3f);
    EXPECT_NEAR(rays[i].end.y, ends[i].y, 1e-3f);
    EXPECT_NEAR(rays[i].width, 10, 1e-3f);
    EXPECT_FLOAT_EQ(run.object->Layer(0).vertices[4 * i + 1].u, 0.01f);
  }
  // Rotation speed 1 rad/s: half a second on, forward, backward or swinging by 2 rad.
  const float angles[3] = {0.5f, -0.5f, std::sin(0.5f) * 2};
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    DS_RadialRays turning = Fan(1);
    turning.rotationSpeed.Set(50);
    turning.rotationMode.Set(mode);
    turning.swingAmplitude.Set(100);
    Running<DS_RadialRays> r(turning);
    // The updates carry the clock to 0.5 s; WriteRays then writes the single ray at that angle,
    // which atan2 measures from +x.
    r.Update(0.0f);
    r.Update(0.2f);
    r.Update(0.4f);
    r.Update(0.5f);
    r.gen().WriteRays(*r.object);
    const Ray ray = Rays(*r.object, D3DXVECTOR3(50, 60, 0))[0];
    EXPECT_NEAR(std::atan2(ray.end.y, ray.end.x), angles[mode], 1e-3f);
  }
}

TEST_F(RadialRaysTest, OneSeedOnePattern) {
  const auto pattern = [&](uint32_t seed, uint32_t regularity) {
    DS_RadialRays gen = Fan(6);
    gen.irregular.Set(1);
    gen.seed.Set(seed);
    gen.regularity.Set(regularity);
    Running<DS_RadialRays> run(gen);
    run.gen().WriteRays(*run.object);
    return Rays(*run.object, D3DXVECTOR3(50, 60, 0));
  };
  // a and b must match ray for ray, c differs from a only in its seed, and even reads regularity 0
  // as fully regular rays.
  const std::vector<Ray> a = pattern(5, 100), b = pattern(5, 100), c = pattern(6, 100), even = pattern(5, 0);
  bool differs = false;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].end, b[i].end);
    differs = differs || a[i].end != c[i].end;
    const float l = D3DXVec3Length(&a[i].end);
    EXPECT_LE(l, 100.001f);
    // A ray at 0.8 of the length must be 8 of the width's 10 wide.
    EXPECT_NEAR(a[i].width / 10, l / 100, 1e-3f) << "width and length shrink together";
    EXPECT_NEAR(D3DXVec3Length(&even[i].end), 100, 1e-3f) << "regularity 0 % is regular";
  }
  EXPECT_TRUE(differs);
}

// With regularity 50 % (m = 0.5) each ray is 0.5 to 1 of the length, and each turn to the
// next 0.5 to 1.5 of the even step, both ends of that spread being reached.
TEST_F(RadialRaysTest, IrregularRaysKeepWithinTheirRegularitysSpread) {
  // Twenty-four rays give enough samples for the spread's ends to be approached, which the least
  // and most checks require.
  constexpr uint32_t n = 24;
  DS_RadialRays gen = Fan(n);
  gen.irregular.Set(1);
  gen.seed.Set(9);
  gen.regularity.Set(50);
  Running<DS_RadialRays> run(gen);
  const std::vector<Ray> rays = Rays(*run.object, D3DXVECTOR3(50, 60, 0));
  ASSERT_EQ(rays.size(), n);
  const float even = 6.2831855f / n;
  float least = 2, most = 0;
  // i + 1 < n pairs each ray with the next one and leaves out the wrap from the last ray back to
  // the first.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    SCOPED_TRACE(i);
    const float l = D3DXVec3Length(&rays[i].end);
    EXPECT_GE(l, 50 - 1e-3f);
    EXPECT_LE(l, 100 + 1e-3f);
    const float from = std::atan2(rays[i].end.y, rays[i].end.x);
    const float to = std::atan2(rays[i + 1].end.y, rays[i + 1].end.x);
    // std::remainder folds the difference into [-π, π], so a turn across atan2's seam stays small
    // and positive; divided by the even step of 2π / 24 ≈ 0.262, a turn of 0.262 rad reads as 1.
    const float turn = std::remainder(to - from, 6.2831855f) / even;
    EXPECT_GE(turn, 0.5f - 1e-3f);
    EXPECT_LE(turn, 1.5f + 1e-3f);
    least = std::min(least, turn);
    most = std::max(most, turn);
  }
  EXPECT_LT(least, 0.7f);
  EXPECT_GT(most, 1.3f);
}

// The rays draw one number first; seeded with their own seed, they then seed the
// generator with that number, so other users go on with a fresh sequence.
TEST_F(RadialRaysTest, TheRaysLeaveTheGeneratorSeededWithTheirFirstDraw) {
  for (const int irregular : {0, 1}) {
    SCOPED_TRACE(irregular);
    DS_RadialRays gen = Fan(6);
    gen.irregular.Set(irregular);
    gen.seed.Set(9);
    Running<DS_RadialRays> run(gen);
    std::srand(123);
    const unsigned int first = static_cast<unsigned int>(std::rand());
    const int second = std::rand();
    std::srand(first);
    const int fresh = std::rand();
    // Reseeding with 123 makes the next draw depend only on WriteRays: regular rays take one draw
    // and reseed nothing, so the sequence's second draw follows.
    std::srand(123);
    run.gen().WriteRays(*run.object);
    EXPECT_EQ(std::rand(), irregular ? fresh : second);
  }
}

TEST_F(RadialRaysTest, TheTimelineShrinksOrFadesDownToTheFloor) {
  struct Case {
    int mode;
    uint32_t floor;
    float length;
    uint32_t alpha;
  };
  // Timeline value 0.25; colour A's alpha 204.
  const Case cases[] = {{0, 100, 25, 204}, {0, 0, 100, 204}, {0, 50, 62.5f, 204},
                        {1, 100, 100, 51}, {1, 0, 100, 204}, {2, 100, 100, 204}};
  // Stored floor f reads as s = 1 - f / 100, and the expected numbers follow s + (1 - s) × 0.25:
  // mode 0 with floor 50 gives 0.625, a ray of 62.5; mode 1 with floor 100 gives alpha 204 × 0.25
  // = 51; mode 2 changes neither.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", floor " << c.floor);
    DS_RadialRays gen = Fan(1);
    gen.fadeFloor.Set(c.floor);
    gen.colourA.transparency.Set(20);
    UseTimeline(gen.timing, c.mode, 0.25f);
    Running<DS_RadialRays> run(gen);
    const Ray ray = Rays(*run.object, D3DXVECTOR3(50, 60, 0))[0];
    EXPECT_NEAR(ray.end.x, c.length, 1e-3f);
    EXPECT_NEAR(ray.width, c.length / 10, 1e-3f);
    // The top byte of the packed colour is its alpha.
    EXPECT_EQ(run.object->Layer(0).vertices[0].colour >> 24, c.alpha);
  }
}

TEST_F(RadialRaysTest, TheRayCountIsCapped) {
  // A count of 0xFFFFFFFF is clamped to kMaxObjectSprites sprites, and a count of 0 leaves the
  // layer empty.
  DS_RadialRays gen = Fan(0xFFFFFFFF);
  Running<DS_RadialRays> run(gen);
  EXPECT_EQ(run.object->Layer(0).count, kMaxObjectSprites);
  DS_RadialRays none = Fan(0);
  Running<DS_RadialRays> empty(none);
  EXPECT_EQ(empty.object->Layer(0).count, 0u);
}

}  // namespace
