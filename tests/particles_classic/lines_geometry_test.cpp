#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/math/scalar.h"
#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/routines/value_routines.h"
#include "particles_classic/single/single_particle.h"
#include "particles_classic/system/particle_system_mech.h"
#include "preset_fixtures.h"

namespace {

void StraightPath(SplinePath& path, float length) {
  path.PointVector().clear();
  path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(0, 50, 0)));
  path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(length, 50, 0)));
  path.Rebuild();
}

// A shooting line along a straight path of 100 firing every `interval` seconds.
void ShootAlongAStraightPath(QXI_ShootingLine& line, float interval) {
  StraightPath(line.path, 100);
  line.ResetTracker();
  line.counter.minInterval.Set(interval);
  line.counter.maxInterval.Set(interval);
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
  const CurveTracker* walker = trace.walker.Get();
  ASSERT_GT(walker->SegmentIndex(), 0);
  trace.Trace(0, 1, 2.0f);  // any other state resets, the walker in place
  EXPECT_EQ(trace.progress, 0.0f);
  EXPECT_EQ(trace.walker.Get(), walker);
  EXPECT_EQ(walker->SegmentIndex(), 0);
  EXPECT_EQ(walker->Distance(), 0.0f);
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
  ShootAlongAStraightPath(line, 0);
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

namespace {

using preset_fixtures::Script;
using preset_fixtures::ScriptedTimeline;

// A ribbon is counted from where it starts: on a path sparse at its start and dense at
// its end, a stretch near the end takes as many quads as its walk writes.
TEST(StaticLineTest, QuadsAreCountedFromWhereTheRibbonStarts) {
  QXI_SlidingLine line;
  for (int i = 0; i <= 9; ++i) {
    CurveSample s;
    s.position = D3DXVECTOR3(static_cast<float>(10 * i), 0, 0);
    s.direction = D3DXVECTOR3(1, 0, 0);
    line.samples.push_back(s);
  }
  for (int i = 1; i <= 100; ++i) {
    CurveSample s;
    s.position = D3DXVECTOR3(90 + 0.1f * static_cast<float>(i), 0, 0);
    s.direction = D3DXVECTOR3(1, 0, 0);
    line.samples.push_back(s);
  }
  FillSegmentLengths(line.samples);
  std::vector<DX_V::PCT> out(4 * 200);
  D3DXVECTOR3 end, direction;
  const float spans[][2] = {{0, 100}, {90, 100}, {85, 99.5f}, {95, 95.05f}, {50, 60}};
  for (const auto& span : spans) {
    SCOPED_TRACE(testing::Message() << span[0] << " to " << span[1]);
    const uint32_t n = line.StripQuads(span[0], span[1]);
    EXPECT_EQ(line.WriteStrip(out.data(), 200, span[0], span[1], end, direction), n);
  }
  EXPECT_GE(line.StripQuads(90, 100), 100u);
}

// Once the sliding ribbon's end has run past the path, its head fades out of sight.
TEST(StaticLineTest, TheSlidingHeadFadesPastThePathsEnd) {
  struct Case {
    float phase;
    float headValue;
  };
  // A ribbon of 50 on a path of 100: its end runs to 150 over a cycle.
  const Case cases[] = {{0.5f, 0.7f}, {0.6f, 0.7f}, {0.7f, 0.0f}, {1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    QXI_SlidingLine line;
    StraightPath(line.path, 100);
    line.Resample();
    line.slideLength.Set(50);
    AppendNewParticle(line.heads, D3DXVECTOR3(0, 0, 0))->values[2] = 0.7f;
    ScriptedTimeline* timeline = Script(line.timing);
    timeline->Set(1, kTimelineFadingIn);
    timeline->phase = c.phase;
    timeline->cycle = 3;
    line.Update(1.0f);
    EXPECT_EQ(line.heads.front()->values[2], c.headValue);
  }
}

// The waving line's head rides the ribbon's end, turned by minus the block's start angle,
// spinning the way its direction says; and it is its own, so a restart on a timeline that
// is not continuous keeps it.
TEST(WavingLineTest, TheHeadTurnsSpinsAndSurvivesARestart) {
  struct Case {
    int spinDirection;
    float spin;
  };
  const Case cases[] = {{0, 1.0f}, {1, -1.0f}, {2, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spinDirection);
    QXI_WavingLine line;
    line.start.Set(D3DXVECTOR3(0, 0, 0));
    line.end.Set(D3DXVECTOR3(100, 0, 0));
    line.headAlong.Set(3);
    line.headAcross.Set(2);
    line.params.startAngle.Set(30);
    line.params.spinDirection.Set(c.spinDirection);
    line.SetupAxis();
    AppendNewParticle(line.heads, line.end.Value());
    line.timing.Set(kTimingManual);
    line.Restart();
    ASSERT_EQ(line.heads.size(), 1u);
    line.Update(0.5f);
    const ClassicParticle& head = *line.heads.front();
    EXPECT_NEAR(head.transform._11, std::cos(-30 * kPi / 180), 1e-5f);
    EXPECT_NEAR(head.transform._12, std::sin(-30 * kPi / 180), 1e-5f);
    EXPECT_EQ(head.values[3], c.spin);
    // A straight line: the end tangent is +x, so along is +x and across is +y.
    EXPECT_NEAR(head.position.x, 103, 1e-3f);
    EXPECT_NEAR(head.position.y, 2, 1e-3f);
  }
}

// A shot is kept only for a particle that entered the live list: at intervals of a
// microsecond there are never more than the list holds.
TEST(ShootingLineTest, ShotsAreBoundedByTheLiveList) {
  QXI_ShootingLine line;
  ShootAlongAStraightPath(line, 1e-6f);
  line.speed.Set(100);  // a shot's tail stays on the path for six frames
  line.tailLength.Set(30);
  float time = 0;
  for (int frame = 0; frame < 12; ++frame) {
    time += 0.2f;
    line.Update(time);
    EXPECT_LE(line.shots.size(), QXI_ShootingLine::kMaxShots) << frame;
    EXPECT_LE(line.particles.size(), kMaxLiveParticles) << frame;
  }
  EXPECT_GT(line.shots.size(), 0u);
}

// Without a speed a shot never leaves the path: it ends with its particle instead.
TEST(ShootingLineTest, AShotThatCannotMoveEndsWithItsParticle) {
  QXI_ShootingLine line;
  ShootAlongAStraightPath(line, 0);
  line.EmitParticles(0.1f);
  line.EmitParticles(0.1f);
  ASSERT_EQ(line.shots.size(), 2u);
  line.AdvanceShots(0.1f);
  EXPECT_EQ(line.shots.size(), 2u);
  line.particles.pop_front();
  line.AdvanceShots(0.1f);
  ASSERT_EQ(line.shots.size(), 1u);
  EXPECT_EQ(line.shots[0].particle, line.particles.front());
}

// Ended shots go and the others keep their order: the oldest leads.
TEST(ShootingLineTest, EndedShotsGoAndTheRestKeepTheirOrder) {
  QXI_ShootingLine line;
  ShootAlongAStraightPath(line, 0);
  line.speed.Set(100);
  line.tailLength.Set(30);
  for (int i = 0; i < 4; ++i) {
    line.EmitParticles(0.1f);
    line.AdvanceShots(0.3f);
  }
  // Heads at 120, 90, 60 and 30; the first tail, at 90, is still on the path.
  ASSERT_EQ(line.shots.size(), 4u);
  line.AdvanceShots(0.15f);
  ASSERT_EQ(line.shots.size(), 3u);
  EXPECT_NEAR(line.shots[0].head->values[0], 105, 1e-3f);
  EXPECT_NEAR(line.shots[1].head->values[0], 75, 1e-3f);
  EXPECT_NEAR(line.shots[2].head->values[0], 45, 1e-3f);
}

// A restart runs the shots ahead: their heads are spread along the path, the oldest in
// front, so the first frame already shows shots under way.
TEST(ShootingLineTest, PreRunSpreadsTheHeads) {
  QXI_ShootingLine line;
  ShootAlongAStraightPath(line, 0.25f);
  line.speed.Set(100);  // a shot crosses in 1 s
  line.tailLength.Set(10);
  line.Restart();
  ASSERT_GE(line.shots.size(), 3u);
  for (size_t i = 0; i + 1 < line.shots.size(); ++i) {
    EXPECT_GE(line.shots[i].head->values[0], line.shots[i + 1].head->values[0] + 19) << i;
  }
  EXPECT_GT(line.shots.front().head->values[0], 70.0f);
}

}  // namespace

namespace {

using preset_fixtures::Script;
using preset_fixtures::ScriptedTimeline;

// The band's taper: factor 6 over the distance travelled (ages are distances here), with
// the random wobble divided out.
float BandTaper(QXI_ParticlePath& path, float distance) {
  DS_SafePtr<ClassicParticle> p(new ClassicParticle(D3DXVECTOR3(0, 50, 0)));
  path.SetUpParticle(*p);
  p->values[0] = distance;
  p->Update(0);
  const auto* wobble = dynamic_cast<IPR_Harmonic*>(p->routines.front().Get());
  return wobble ? p->factors[6] / wobble->Value(*p) : -1.0f;
}

TEST(ParticlePathTest, TheBandOpensAndClosesOverItsRamps) {
  std::srand(1);
  struct Case {
    unsigned startWidth, endWidth, startRamp, endRampStart;
    float at[5];  // the taper at 0, 0.1, 0.5, 0.9 and 1 of the path
  };
  const Case cases[] = {
      {0, 0, 20, 80, {0, 0.5f, 1, 0.5f, 0}},
      {50, 20, 20, 80, {0.5f, 0.75f, 1, 0.6f, 0.2f}},
      // Ramps that do not open before they close taper to the centre line at both ends.
      {50, 20, 80, 80, {0, 0.125f, 0.625f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startWidth << " " << c.endWidth << " " << c.startRamp << " "
                                    << c.endRampStart);
    QXI_ParticlePath path;
    StraightPath(path.path, 100);
    path.width.Set(20);
    path.startWidth.Set(c.startWidth);
    path.endWidth.Set(c.endWidth);
    path.startRamp.Set(c.startRamp);
    path.endRampStart.Set(c.endRampStart);
    const float length = path.path.GetLength();
    const float fractions[5] = {0, 0.1f, 0.5f, 0.9f, 1};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(BandTaper(path, fractions[i] * length), c.at[i], 1e-4f) << i;
  }
}

// Emission follows the rate and the timeline; a restart fills the path, and a path that
// cannot be travelled is not run ahead.
TEST(ParticlePathTest, EmissionAndPreRun) {
  QXI_ParticlePath path;
  StraightPath(path.path, 100);
  path.rate.rate.Set(100);  // 20 a second
  ScriptedTimeline* timeline = Script(path.timing);
  timeline->Set(0.5f);
  path.EmitParticles(1.0f);
  EXPECT_EQ(path.particles.size(), 10u);
  for (const DS_SafePtr<ClassicParticle>& p : path.particles) {
    EXPECT_NE(p->controlRoutine.Get(), nullptr);
    EXPECT_NEAR(p->controlRoutine->GetLifetime(), path.path.GetLength(), 1e-3f);
  }

  timeline->Set(1);
  path.particles.clear();
  path.speed.Set(50);
  EXPECT_NEAR(path.PreRunTime(), path.path.GetLength() / 50, 1e-4f);
  path.Restart();
  float furthest = 0;
  for (const DS_SafePtr<ClassicParticle>& p : path.particles) furthest = std::max(furthest, p->position.x);
  EXPECT_GT(path.particles.size(), 20u);
  EXPECT_GT(furthest, 80.0f);

  path.particles.clear();
  path.speed.Set(0);
  EXPECT_EQ(path.PreRunTime(), 0.0f);
  path.Restart();
  EXPECT_TRUE(path.particles.empty());

  QXI_ParticlePath single;
  single.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(0, 0, 0)));
  single.path.Rebuild();
  single.EmitParticles(1.0f);
  EXPECT_TRUE(single.particles.empty());
}

// The static object turns in degrees a second about its centre.
TEST(SingleObjectTest, TheStaticObjectTurnsInDegrees) {
  QXI_StaticObject object;
  object.quad.SetCentered(D3DXVECTOR3(50, 40, 0), 20, 20);
  object.spinSpeed.Set(100);  // 40 degrees a second
  DS_SafePtr<QXI_RenderObj> held(object.CreateRenderObject());
  auto* mech = static_cast<QXI_ParticleSystemMech*>(held.Get());
  mech->Update(0);
  mech->Update(0.2f);  // 8 degrees
  const D3DXVECTOR3 edge(60, 40, 0);
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, &edge, &mech->Buffer(0).local);
  const float a = 8 * kPi / 180;
  EXPECT_NEAR(turned.x, 50 + 10 * std::cos(a), 1e-3f);
  EXPECT_NEAR(turned.y, 40 + 10 * std::sin(a), 1e-3f);
}

}  // namespace
