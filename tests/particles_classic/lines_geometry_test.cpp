#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/single/single_particle.h"

namespace {

void StraightPath(SplinePath& path, float length) {
  path.PointVector().clear();
  path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(0, 50, 0)));
  path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(length, 50, 0)));
  path.Rebuild();
}

void SetTaper(FourPercentParams& t, unsigned s, unsigned e, unsigned a, unsigned b) {
  t.startFraction.Set(s);
  t.endFraction.Set(e);
  t.startScale.Set(a);
  t.endScale.Set(b);
}

TEST(LineTaperTest, Table) {
  struct Case {
    unsigned s, e, a, b;
    float x, expected;
  } cases[] = {
      {0, 100, 0, 0, 0.0f, 1.0f},    {0, 100, 0, 0, 1.0f, 1.0f},   {20, 80, 0, 0, 0.1f, 0.5f},
      {20, 80, 0, 0, 0.5f, 1.0f},    {20, 80, 0, 0, 0.9f, 0.5f},   {20, 80, 50, 0, 0.0f, 0.5f},
      {20, 80, 0, 40, 1.0f, 0.4f},  // ramps of no width give their end values
      {0, 100, 30, 60, -0.5f, 1.0f}, {0, 100, 30, 60, 1.5f, 0.6f},
  };
  for (const Case& c : cases) {
    FourPercentParams t;
    SetTaper(t, c.s, c.e, c.a, c.b);
    EXPECT_NEAR(Taper(c.x, t), c.expected, 1e-5f) << c.s << " " << c.e << " x " << c.x;
  }
  FourPercentParams band;
  SetTaper(band, 20, 80, 0, 0);
  EXPECT_FLOAT_EQ(TaperOver(5, 0, band), 1.0f);
}

TEST(LineQuadTest, SegmentQuadMitreAndZeroLength) {
  DX_V::PCT q[4];
  LinePoint prev;
  prev.position = D3DXVECTOR3(0, 0, 0);
  SetEdges(prev, 5);
  prev.v = 2;
  LinePoint cur;
  cur.position = D3DXVECTOR3(10, 0, 0);
  cur.tangent = D3DXVECTOR3(std::sqrt(0.5f), std::sqrt(0.5f), 0);
  cur.v = 1;
  cur.red = 2.0f;  // saturates
  cur.alpha = -1.0f;
  BuildSegmentQuad(q, prev, cur, 10);
  // The mitre keeps the width across the segment: the edges stand 5 above and below it.
  EXPECT_NEAR(q[0].y, 5, 1e-4f);
  EXPECT_NEAR(q[2].y, -5, 1e-4f);
  EXPECT_NEAR(q[0].x, 10 - 5, 1e-4f);
  EXPECT_FLOAT_EQ(q[1].y, 5);
  EXPECT_EQ(q[0].u, 1.0f);
  EXPECT_EQ(q[2].u, 0.0f);
  EXPECT_EQ(q[0].v, 1.0f);
  EXPECT_EQ(q[1].v, 2.0f);
  EXPECT_EQ(q[0].colour, D3DCOLOR_ARGB(0, 255, 255, 255));

  LinePoint same = prev;
  same.v = 7;
  BuildSegmentQuad(q, prev, same, 10);
  EXPECT_EQ(same.v, prev.v);
  EXPECT_EQ(q[0].y, q[1].y);
  EXPECT_FALSE(std::isnan(q[0].x));

  // A tangent square to the segment has no mitre: no division by zero.
  LinePoint square;
  square.position = D3DXVECTOR3(10, 0, 0);
  square.tangent = D3DXVECTOR3(0, 1, 0);
  BuildSegmentQuad(q, prev, square, 10);
  EXPECT_FALSE(std::isnan(q[0].x));
  EXPECT_FALSE(std::isinf(q[0].x));
}

// A ribbon along a straight 100-unit path of width 10: 100 quads, edges at +-5, v from
// span / P down to 0 at the end (P = 10 without a texture).
TEST(StaticLineTest, StraightRibbon) {
  QXI_GrovingLine line;
  StraightPath(line.path, 100);
  line.Resample();
  line.width.Set(10);
  // Rounding may leave a last step of no length on the end sample; count and walk agree.
  const uint32_t n = line.StripQuads(0, 100);
  ASSERT_GE(n, 100u);
  ASSERT_LE(n, 101u);
  std::vector<DX_V::PCT> out(4 * n);
  D3DXVECTOR3 end, direction;
  line.headDistance = 100;
  ASSERT_EQ(line.WriteStrip(out.data(), n, 0, 100, end, direction), n);
  for (uint32_t i = 0; i < 100; ++i) {
    EXPECT_NEAR(out[4 * i].y, 55, 1e-3f);
    EXPECT_NEAR(out[4 * i + 2].y, 45, 1e-3f);
  }
  EXPECT_NEAR(out[1].v, 10, 1e-4f);
  EXPECT_NEAR(out[4 * 99].v, 0, 1e-4f);
  EXPECT_NEAR(end.x, 100, 1e-3f);
  EXPECT_NEAR(direction.x, 1, 1e-5f);
  // Never more than the room, whatever the walk.
  EXPECT_EQ(line.WriteStrip(out.data(), 7, 0, 100, end, direction), 7u);
}

TEST(StaticLineTest, GrowingAndShrinking) {
  QXI_GrovingLine line;
  StraightPath(line.path, 100);
  line.Resample();
  float from = -1, to = -1;
  line.Span(0, 0.0f, from, to);
  EXPECT_EQ(line.StripQuads(from, to), 0u);
  line.Span(0, 1.0f, from, to);
  EXPECT_FLOAT_EQ(to, 100);
  EXPECT_GE(line.StripQuads(from, to), 100u);
  line.shrinkFromStart.Set(1);
  line.Span(3, 0.25f, from, to);
  EXPECT_FLOAT_EQ(from, 75);
  EXPECT_FLOAT_EQ(to, 100);
  // The growth taper narrows the ribbon towards its start.
  line.width.Set(10);
  line.headDistance = 100;
  SetTaper(line.growthWidthTaper, 20, 100, 0, 0);
  EXPECT_NEAR(line.GetWidthAt(100), 0, 1e-4f);
  EXPECT_NEAR(line.GetWidthAt(90), 5, 1e-4f);
  EXPECT_NEAR(line.GetWidthAt(0), 10, 1e-4f);
}

TEST(StaticLineTest, SlidingRunsAndTurns) {
  QXI_SlidingLine line;
  StraightPath(line.path, 100);
  line.Resample();
  line.slideLength.Set(100);
  line.heads.clear();
  AppendNewParticle(line.heads, D3DXVECTOR3(0, 0, 0));
  float from = -1, to = -1;
  line.Span(0.5f, from, to);
  EXPECT_FLOAT_EQ(from, 0);
  EXPECT_FLOAT_EQ(to, 100);
  line.Span(0.0f, from, to);
  EXPECT_EQ(line.StripQuads(from, to), 0u);
  line.slideMode.Set(1);
  line.FollowState(2, 4.0f);
  EXPECT_TRUE(line.running);
  line.FollowState(0, 4.0f);
  EXPECT_FALSE(line.running);
  EXPECT_TRUE(line.reversePath);
  EXPECT_NEAR(line.samples.front().position.x, 100, 1e-3f);
  // The head's lifetime is its share of the cycle on the path.
  EXPECT_FLOAT_EQ(line.heads.front()->controlRoutine->GetLifetime(), 2.0f);
  // A slide of no length is untapered.
  line.slideLength.Set(0);
  line.width.Set(8);
  SetTaper(line.widthTaper, 50, 100, 0, 0);
  EXPECT_FLOAT_EQ(line.GetWidthAt(3), 8);
}

TEST(StaticLineTest, BackgroundPasses) {
  QXI_GrovingLine line;
  line.lineParams.blendMode.Set(1);
  line.lineParams.glowMode.Set(2);
  line.params.glowMode.Set(2);
  EXPECT_EQ(line.BackgroundCount(), 2);
  line.showHead.Set(1);
  EXPECT_EQ(line.BackgroundCount(), 3);
  line.lineParams.blendMode.Set(-4);
  EXPECT_EQ(LineStyle::TechniqueIndex(line.lineParams), 0);
  line.lineParams.blendMode.Set(9);
  EXPECT_EQ(LineStyle::TechniqueIndex(line.lineParams), 1);
}

TEST(SingleObjectTest, QuadCornersAndSpin) {
  QXI_StaticObject object;
  for (int i = 0; i < 4; ++i) object.quad.corners[i].Set(D3DXVECTOR3(static_cast<float>(i), 0, 0));
  DX_V::PCT q[4];
  object.WritePositions(q);
  EXPECT_EQ(q[0].x, 1);
  EXPECT_EQ(q[1].x, 0);
  EXPECT_EQ(q[2].x, 3);
  EXPECT_EQ(q[3].x, 2);

  object.spinSpeed.Set(10);  // 4 per second
  object.AdvanceSpin(0.1f);
  EXPECT_NEAR(object.angle, 0.4f, 1e-5f);
  object.AdvanceSpin(1.0f);  // capped step
  EXPECT_NEAR(object.angle, 1.2f, 1e-5f);
  object.reverse.Set(1);
  object.AdvanceSpin(1.1f);
  EXPECT_NEAR(object.angle, 0.8f, 1e-5f);
  object.spinSpeed.Set(0);
  EXPECT_EQ(object.AdvanceSpin(1.2f), 0.0f);
}

TEST(SingleObjectTest, MirroredWhileGoingLeft) {
  QXI_SigleObjectPath object;
  object.path.PointVector().push_back(DS_SafePtr<DX_SmartPnt>::Create(D3DXVECTOR3(0, 0, 0)));
  object.path.PointVector().push_back(DS_SafePtr<DX_SmartPnt>::Create(D3DXVECTOR3(10, 0, 0)));
  object.path.Rebuild();
  object.orientation.Set(2);
  object.params.textureSets.emplace_back();
  object.params.textureSets.front().imageWidth = 20;
  object.params.textureSets.front().imageHeight = 10;
  object.params.size.Set(100);
  object.speed.Set(400);  // 40 units a second
  DX_V::PCT q[4];
  float time = 0;
  bool sawRight = false, sawLeft = false;
  for (int frame = 0; frame < 12; ++frame) {
    time += 0.05f;
    const D3DXVECTOR3 centre = object.Move(time);
    object.WriteQuad(q, centre);
    const bool left = object.path.walker.direction.x < 0;
    // Vertex 0 is the -u corner: left of the centre unless mirrored.
    EXPECT_EQ(q[0].x > centre.x, left) << frame;
    EXPECT_NEAR(std::fabs(q[0].x - centre.x), 10, 1e-3f);
    (left ? sawLeft : sawRight) = true;
  }
  EXPECT_TRUE(sawRight);
  EXPECT_TRUE(sawLeft);
  object.Restart();
  EXPECT_EQ(object.path.walker.distance, 0.0f);
  EXPECT_EQ(object.path.walker.index, 0);
}

TEST(ParticleTraceTest, DropsAlongOneCycle) {
  QXI_ParticleTrace trace;
  StraightPath(trace.path, 100);
  trace.walker = trace.path.CreateTracker();
  trace.pointCount.Set(11);
  trace.lifetime.Set(1000);
  // One cycle of 2 s in 0.1 s steps; a step of 20 units is short of three spacings.
  for (int i = 0; i < 20; ++i) trace.Trace(0.1f, 0, 2.0f);
  EXPECT_GE(trace.particles.size(), 10u);
  EXPECT_LE(trace.particles.size(), 11u);
  trace.particles.clear();
  trace.Trace(0, 1, 2.0f);  // any other state resets
  EXPECT_EQ(trace.progress, 0.0f);
  trace.Trace(0.61f, 0, 2.0f);  // 30.5 units: the start and three spacings
  EXPECT_EQ(trace.particles.size(), 4u);
  // A continuous timeline has no cycle: nothing drops.
  trace.particles.clear();
  trace.Trace(0.1f, 0, 0.0f);
  EXPECT_TRUE(trace.particles.empty());
}

TEST(ParticleTraceTest, HugePointCountIsBounded) {
  QXI_ParticleTrace trace;
  StraightPath(trace.path, 100);
  trace.walker = trace.path.CreateTracker();
  trace.pointCount.Set(0xFFFFFFF0u);
  trace.Trace(0.2f, 0, 0.2f);
  EXPECT_LE(trace.particles.size(), kMaxLiveParticles);
  EXPECT_LE(trace.progress, 100.0f / 0xFFFFFFF0u * 2);
}

TEST(ShootingLineTest, ShotsEnterRunAndLeave) {
  QXI_ShootingLine line;
  StraightPath(line.path, 100);
  line.ResetTracker();
  line.counter.minInterval.Set(0);
  line.counter.maxInterval.Set(0);
  line.speed.Set(100);
  line.tailLength.Set(50);
  line.width.Set(4);
  std::srand(3);
  line.EmitParticles(0.01f);
  ASSERT_EQ(line.shots.size(), 1u);
  EXPECT_EQ(line.particles.size(), 1u);
  // Partly entered: the tail waits at the start while the head runs ahead.
  const uint32_t quads = line.AdvanceShots(0.2f);
  EXPECT_NEAR(line.shots[0].head->values[0], 20, 1e-3f);
  EXPECT_NEAR(line.particles.front()->values[0], 1, 1e-3f);
  EXPECT_EQ(line.shots[0].tail->values[0], 0.0f);
  EXPECT_GE(quads, 2u);
  std::vector<DX_V::PCT> out(4 * quads);
  EXPECT_EQ(line.WriteRibbons(out.data(), quads), quads);
  for (const DX_V::PCT& v : out) EXPECT_FALSE(std::isnan(v.x));
  EXPECT_EQ(line.WriteRibbons(out.data(), 1), 1u);
  // At 140 the tail (90) is still on the path; at 160 it has left, and the shot goes in
  // that update.
  for (int i = 0; i < 6; ++i) line.AdvanceShots(0.2f);
  EXPECT_EQ(line.shots.size(), 1u);
  line.AdvanceShots(0.2f);
  EXPECT_TRUE(line.shots.empty());
  EXPECT_EQ(line.AdvanceShots(0.2f), 0u);
}

TEST(ShootingLineTest, NoSpeedNoPreRunAndRestartEmptiesShots) {
  QXI_ShootingLine line;
  StraightPath(line.path, 100);
  line.ResetTracker();
  EXPECT_EQ(line.PreRunTime(), 0.0f);
  line.counter.minInterval.Set(0);
  line.counter.maxInterval.Set(0);
  line.EmitParticles(0.1f);
  line.timing.Set(1);
  line.Restart();
  EXPECT_TRUE(line.shots.empty());
  EXPECT_TRUE(line.particles.empty());
}

TEST(WavingLineTest, StraightSwingAndPoint) {
  QXI_WavingLine line;
  line.start.Set(D3DXVECTOR3(0, 0, 0));
  line.end.Set(D3DXVECTOR3(100, 0, 0));
  line.width.Set(10);
  line.SetupAxis();
  std::vector<DX_V::PCT> out(4 * 100);
  D3DXVECTOR3 end, tangent;
  ASSERT_EQ(line.WriteWave(out.data(), 1.0f, end, tangent), 100u);
  EXPECT_NEAR(out[4 * 99].y, 5, 1e-3f);
  EXPECT_NEAR(out[1].v, 0, 1e-5f);
  EXPECT_NEAR(out[4 * 99].v, 10, 1e-3f);
  EXPECT_NEAR(end.x, 100, 1e-2f);

  line.amplitude.Set(40);
  EXPECT_LT(line.WriteWave(out.data(), 1.2f, end, tangent), 100u);
  D3DXVECTOR3 fromStart = end - line.start.Value();
  EXPECT_LT(D3DXVec3Length(&fromStart), 100.0f);

  line.end.Set(line.start.Value());
  line.SetupAxis();
  EXPECT_EQ(line.WriteWave(out.data(), 1.0f, end, tangent), 1u);
  EXPECT_EQ(tangent, D3DXVECTOR3(1, 0, 0));
  EXPECT_FALSE(std::isnan(out[0].x));
  EXPECT_EQ(end, line.start.Value());
}

}  // namespace

namespace {

// Hostile sizes: a path of 100,000 samples stays within the quad bound, and zero width,
// speed and tail give finite geometry.
TEST(HostileLineTest, HugePathsAndZeroSizes) {
  QXI_GrovingLine line;
  for (int i = 0; i <= 1000; ++i) {
    line.path.PointVector().push_back(
        DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(static_cast<float>(i), 0, 0)));
  }
  line.Resample();
  ASSERT_EQ(line.samples.size(), 100001u);
  const uint32_t n = line.StripQuads(0, line.PathLength());
  EXPECT_EQ(n, kMaxQuads);
  std::vector<DX_V::PCT> out(4 * n);
  D3DXVECTOR3 end, direction;
  EXPECT_EQ(line.WriteStrip(out.data(), n, 0, line.PathLength(), end, direction), n);
  for (const DX_V::PCT& v : out) ASSERT_FALSE(std::isnan(v.x) || std::isnan(v.v));

  QXI_ShootingLine shots;
  shots.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(0, 0, 0)));
  shots.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(50, 0, 0)));
  shots.path.Rebuild();
  shots.ResetTracker();
  shots.counter.minInterval.Set(0);
  shots.counter.maxInterval.Set(0);
  shots.EmitParticles(0.1f);
  const uint32_t quads = shots.AdvanceShots(0.1f);
  ASSERT_GE(quads, 1u);
  std::vector<DX_V::PCT> ribbon(4 * quads);
  EXPECT_EQ(shots.WriteRibbons(ribbon.data(), quads), quads);
  for (const DX_V::PCT& v : ribbon) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.v));
}

}  // namespace
