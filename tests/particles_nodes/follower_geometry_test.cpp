/*
 * Tests the generic emitter geometry and the swarm, point and trace followers. It covers how many
 * particles an emitter releases in a step, given its count, period, pause and start delay, and
 * where an emitted batch starts relative to its parent. It also checks that huge counts stop at
 * kMaxParticles, that stored blocks load in both archive modes and save back byte for byte, and
 * how follower particles move or are laid. Most tests build a geometry directly, set its
 * parameters, drive it with Emit, EmitBatch or EmitFrom, then step the particles with Update or
 * UpdateParticles.
 */
#include "particles_nodes/geometry/follower_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/registration.h"
#include "geometry_writer.h"
#include "item_read_test.h"
#include "particles_nodes/geometry/emitter_geometry.h"
#include "particles_nodes/registration.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

// Written after the stored blocks, so that ExpectSentinel can show that reading ended exactly
// where the blocks end.
constexpr int kSentinel = NodeItemReadTest::kSentinel;
// NaN and infinity feed the emission-count table, where a non-finite age, step or period must give
// a count of zero.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using geometry_writer::EmitterFields;
using geometry_writer::GeometryBlock;
using geometry_writer::RectFigure;
using geometry_writer::SwarmBlock;

// Builds a free particle at the given point, with z defaulting to 0, owned through DS_SafePtr.
DS_SafePtr<PtclSysParticle> At(float x, float y, float z = 0) {
  return DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(x, y, z)));
}

// ---- emitter

TEST(EmitterGeometryTest, EmissionCountFollowsPeriodPauseAndDelay) {
  // One row per call of EmissionCount: the parameters, the parent's age at the start of the step,
  // the step length and the count expected.
  struct Case {
    unsigned count;
    float period, pause, delay, age, dt;
    int64_t expected;
  };
  // With count 5 and period 1, a particle is due every 0.2 s. A step of 0.02 from age 0.19 passes
  // 0.2 and gives 1, and a 1/60 s step from age 0 gives none. With pause 1 the cycle lasts 2 s, so
  // an age of 1.2 or 1.5 lies in the silent second.
  const Case cases[] = {
      {5, 1, 0, 0, 0, 1 / 60.0f, 0}, {5, 1, 0, 0, 0.19f, 0.02f, 1},
      {5, 1, 0, 0, 0, 1, 5},         {4, 1, 1, 0, 1.5f, 0.1f, 0},  // inside the pause
      {4, 1, 1, 0, 1.2f, 0.1f, 0},  // still in the pause, where cycles of the period alone would emit
      {4, 1, 1, 0, 0.9f, 0.3f, 1},  // counts only up to the end of the period
      {4, 1, 1, 0, 2.0f, 0.3f, 1},  // the next cycle counts from its own phase
      {5, 1, 0, 3, 2.5f, 1, 0},     // too young
      {5, 1, 0, 3, 3.0f, 1, 5},      {0, 1, 0, 0, 0, 1, 0},  // no count
      {5, 0, 0, 0, 0, 1, 0},                                 // no period
      {5, -1, 3, 0, 0, 1, 0},        {5, 1, 0, 0, kNaN, 1, 0},
      {5, 1, 0, 0, 0, kInf, 0},      {5, kInf, 0, 0, 0, 1, 0},
      {5, 1, 0, 0, 0, -0.5f, 0},     {0xFFFFFFFFu, 1, 0, 0, 0, 1, 0xFFFFFFFFll},  // counted in 64 bits
  };
  for (const Case& c : cases) {
    QXI_PSGeometry_Emitter e;
    e.Count.Set(c.count);
    e.Period.Set(c.period);
    e.Pause.Set(c.pause);
    e.StartDelay.Set(c.delay);
    // EmissionCount takes the step length first and the age second.
    EXPECT_EQ(e.EmissionCount(c.dt, c.age), c.expected)
        << c.count << " " << c.period << " " << c.pause << " " << c.delay << " " << c.age << " " << c.dt;
  }
}

// A free particle starts at parent plus offset, (10+1, 20+2, 0+3), and an attached one at the
// offset alone, relative to its parent.
TEST(EmitterGeometryTest, BatchStartsAtTheParentOrBelowItWhenAttached) {
  RegisterGeometryClasses();
  for (int attached : {0, 1}) {
    QXI_PSGeometry_Emitter e;
    e.Offset.Set(D3DXVECTOR3(1, 2, 3));
    e.Attached.Set(attached);
    e.Lifetime.Set(0.5f);
    auto parent = At(10, 20);
    parent->age = 0.19f;
    // The list starts with one particle, so the new particle must land at index 1 and nothing
    // already in the list may be replaced.
    ParticleList out{At(0, 0)};  // appended to
    e.EmitBatch(0.02f, parent, out);
    ASSERT_EQ(out.size(), 2u);
    PtclSysParticle& p = *out[1];
    EXPECT_TRUE(e.Particles.empty());  // the shape holds them once finished
    EXPECT_EQ(p.parent.Get(), parent.Get());
    EXPECT_EQ(p.position, attached ? D3DXVECTOR3(1, 2, 3) : D3DXVECTOR3(11, 22, 3));
    EXPECT_EQ((p.flags & PtclSysParticle::kAttached) != 0, attached != 0);
    // With a lifetime of 0.5, the particle survives 0.25 s and dies once a second 0.25 s brings it
    // to 0.5.
    EXPECT_TRUE(p.Update(0.25f));
    EXPECT_FALSE(p.Update(0.25f));  // the lifetime ends it
  }
}

TEST(EmitterGeometryTest, HostileCountStopsAtTheParticleLimit) {
  QXI_PSGeometry_Emitter e;
  e.Count.Set(0xFFFFFFFFu);
  ParticleList out;
  // A single batch with the largest count yields exactly kMaxParticles and no more.
  e.EmitBatch(1, At(0, 0), out);
  EXPECT_EQ(out.size(), QXI_PtclSys_Geometry::kMaxParticles);

  // A swarm counts per parent, and fills only the room left.
  QXI_PSGeometry_Swarm swarm;
  swarm.Count.Set(0xFFFFFFFFu);
  // Prefilled to leave room for 3, so the two EmitFrom calls together may add only those 3.
  swarm.Particles.assign(QXI_PtclSys_Geometry::kMaxParticles - 3, At(0, 0));
  ParticleList swarmed;
  swarm.EmitFrom(At(0, 0), swarmed);
  swarm.EmitFrom(At(0, 0), swarmed);
  EXPECT_EQ(swarmed.size(), 3u);
  EXPECT_EQ(swarm.Particles.size(), QXI_PtclSys_Geometry::kMaxParticles);
}

// ---- stored forms

using FollowerGeometryReadTest = NodeItemReadTest;
// Runs each TEST_P of this fixture in both of the archive modes it defines.
INSTANTIATE_BOTH_MODES(FollowerGeometryReadTest);

TEST_P(FollowerGeometryReadTest, EmitterVersionsAndTheLineAboveThem) {
  for (int version : {1, 2}) {
    QXI_PSGeometry_Line line;
    // The line's own field, a path point count of 0, comes before the nested emitter block of the
    // version under test, followed by the sentinel.
    auto& a = Open(ArchiveWriter()
                       .UInt(0)  // no path points
                       .Block(L"QXI_PSGeometry_Emitter", version)
                       .Bytes(EmitterFields(version, RectFigure(80, 90)).bytes())
                       .Int(kSentinel));
    line.Load(a.archive(), 1);
    ExpectSentinel(a);
    EXPECT_FLOAT_EQ(line.Lifetime.Value(), 4.5f);
    EXPECT_EQ(line.Count.Value(), 7u);
    EXPECT_FLOAT_EQ(line.Period.Value(), 1.5f);
    EXPECT_FLOAT_EQ(line.Pause.Value(), 0.25f);
    EXPECT_FLOAT_EQ(line.StartDelay.Value(), 0.75f);
    EXPECT_EQ(line.Speed.Value(), 30u);
    EXPECT_NEAR(line.Speed.percent.ScaledValue(), 0.6f, 1e-6f);
    EXPECT_EQ(line.Attached.Value(), 1);
    EXPECT_EQ(line.Name, L"geo");
    auto* rect = dynamic_cast<QXI_VFigure_Rect*>(line.Figure.Value().Get());
    ASSERT_TRUE(rect);  // version 1 keeps the default rectangle
    EXPECT_EQ(rect->width.Value(), version >= 2 ? 80u : QXI_VFigure_Rect().width.Value());
    EXPECT_EQ(line.Path.GetPointCount(), 0);
  }
}

TEST_P(FollowerGeometryReadTest, SwarmPointAndTraceRead) {
  auto& a = Open(ArchiveWriter()
                     .Bytes(SwarmBlock(6, 100, 40).bytes())
                     .Block(L"QXI_PSGeometry_Point", 1)
                     .Bytes(GeometryBlock(L"point").bytes())
                     .Block(L"QXI_PSGeometry_Trace", 1)
                     .Bytes(GeometryBlock(L"trace").bytes())
                     .Int(kSentinel));
  // The three reads must follow the order in which the blocks were written.
  auto swarm = QXI_IOF_Item::ReadByClassName<QXI_PSGeometry_Swarm>(a.archive());
  auto point = QXI_IOF_Item::ReadByClassName<QXI_PSGeometry_Point>(a.archive());
  auto trace = QXI_IOF_Item::ReadByClassName<QXI_PSGeometry_Trace>(a.archive());
  ExpectSentinel(a);
  ASSERT_TRUE(swarm && point && trace);
  EXPECT_EQ(swarm->Count.Value(), 6u);
  EXPECT_FLOAT_EQ(swarm->WanderSpeed.ScaledValue(), 1.0f);
  EXPECT_FLOAT_EQ(swarm->ChangeRate.ScaledValue(), 0.8f);
  EXPECT_FLOAT_EQ(swarm->TurnTime.ScaledValue(), 1.0f);
  EXPECT_EQ(swarm->Width.Value(), 100u);
  EXPECT_EQ(swarm->Height.Value(), 40u);
  EXPECT_EQ(swarm->Name, L"geo");
  EXPECT_EQ(point->Name, L"point");
  EXPECT_EQ(trace->Name, L"trace");

  // Round trip through the base type: the bytes saved, read back by class name and saved again
  // must match. This shows the stored class name alone rebuilds the right derived type.
  for (QXI_PtclSys_Geometry* g :
       {static_cast<QXI_PtclSys_Geometry*>(swarm.get()), static_cast<QXI_PtclSys_Geometry*>(point.get()),
        static_cast<QXI_PtclSys_Geometry*>(trace.get())}) {
    const std::vector<uint8_t> bytes = SavedBytes(*g);
    auto& b = Open(ArchiveWriter().Bytes(bytes));
    auto again = QXI_IOF_Item::ReadByClassName<QXI_PtclSys_Geometry>(b.archive());
    ASSERT_TRUE(again);
    EXPECT_EQ(SavedBytes(*again), bytes);
  }
}

// ---- swarm, point, trace

TEST(FollowerGeometryTest, SwarmStartsInItsBoxAndIsPulledBackWhenOutside) {
  // The box is 100 by 40 and centred on the offset, so x stays within 50 of 5, y within 20 of 6,
  // and z takes the offset's 7.
  QXI_PSGeometry_Swarm swarm;
  swarm.Offset.Set(D3DXVECTOR3(5, 6, 7));
  swarm.Count.Set(20);
  swarm.Width.Set(100);
  swarm.Height.Set(40);
  swarm.WanderSpeed.Set(25);  // 1.0
  swarm.TurnTime.Set(49);     // 1 second
  auto parent = At(0, 0);
  ParticleList out;
  swarm.EmitFrom(parent, out);
  ASSERT_EQ(out.size(), 20u);
  for (const auto& p : out) {
    EXPECT_LE(std::fabs(p->position.x - 5), 50.0f);
    EXPECT_LE(std::fabs(p->position.y - 6), 20.0f);
    EXPECT_FLOAT_EQ(p->position.z, 7);
    EXPECT_EQ(p->flags & (PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent),
              PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent);
  }

  PtclSysParticle& stray = *out[0];
  // Moved 1000 units outside the box, then run for 60 steps of 0.05 s, three seconds in all, which
  // is three turn times.
  stray.position = D3DXVECTOR3(1005, 6, 7);
  for (int i = 0; i < 60; ++i) stray.Update(0.05f);
  // Steered over the turn time, it heads back to the offset at the target speed of 100.
  EXPECT_GT(stray.position.x, 55);  // still outside
  EXPECT_NEAR(D3DXVec3Length(&stray.velocity), 100, 2);
  D3DXVECTOR3 home = D3DXVECTOR3(5, 6, 7) - stray.position;
  D3DXVec3Normalize(&home, &home);
  EXPECT_GT(D3DXVec3Dot(&home, &stray.direction), 0.98f);
}

TEST(FollowerGeometryTest, PointFollowsItsParentsLifeAndDirection) {
  RegisterGeometryClasses();
  QXI_PSGeometry_Point g;
  g.SizeJitter.base.Set(100);
  g.SizeOverLife.factor.Set(3);
  g.AlphaOverLife.factor.Set(2);
  auto parent = At(0, 0);
  ParticleList out;
  g.EmitFrom(parent, out);
  ASSERT_EQ(out.size(), 1u);
  // The parent's life and direction change only after emission, so the check shows the point reads
  // them during Update instead of keeping values from when it was emitted.
  parent->lifeFraction = 0.4f;
  parent->direction = D3DXVECTOR3(0, 1, 0);
  PtclSysParticle& p = *out[0];
  p.Update(0.1f);
  EXPECT_FLOAT_EQ(p.lifeFraction, 0.4f);
  EXPECT_EQ(p.direction, D3DXVECTOR3(0, 1, 0));
  // The size and alpha equal the over-life factors 3 and 2.
  EXPECT_FLOAT_EQ(p.size, 3);
  EXPECT_FLOAT_EQ(p.alpha, 2);
}

TEST(FollowerGeometryTest, TraceLaysAPointEveryTenUnits) {
  QXI_PSGeometry_Trace trace;
  auto parent = At(0, 0);
  parent->velocity = D3DXVECTOR3(4, 0, 0);
  // Each step places the parent at x, at speed 4 along x. It then expects the number of points
  // held, the number emitted in that step and the newest point's texCell u.
  struct Step {
    float x;
    size_t points;
    size_t emitted;
    float newestU;
  };
  // New points appear at x = 0, 4, 12 and 20. At 8 and 16 the newest point only follows the
  // parent, and repeating x = 16 changes nothing.
  const Step steps[] = {{0, 1, 1, 0},  {4, 2, 1, 0},  {8, 2, 0, 8},  {12, 3, 1, 12},
                        {16, 3, 0, 8}, {16, 3, 0, 8}, {20, 4, 1, 12}};
  for (const Step& s : steps) {
    parent->position.x = s.x;
    ParticleList out;
    trace.Emit(1 / 60.0f, parent, out);
    ASSERT_EQ(trace.Particles.size(), s.points) << s.x;
    EXPECT_EQ(out.size(), s.emitted) << s.x;
    const PtclSysParticle& newest = *trace.Particles.back();
    EXPECT_EQ(newest.position, D3DXVECTOR3(s.x, 0, 0));
    EXPECT_EQ(newest.direction, D3DXVECTOR3(1, 0, 0));
    EXPECT_FLOAT_EQ(newest.texCell[0], s.newestU) << s.x;
    EXPECT_FALSE(newest.parent);
  }
  // The points are at most a few frames old, so 1.9 s leaves all four alive.
  trace.UpdateParticles(1.9f);
  EXPECT_EQ(trace.Particles.size(), 4u);
  trace.UpdateParticles(0.2f);  // the 2-second life is over
  EXPECT_TRUE(trace.Particles.empty());
}

}  // namespace
