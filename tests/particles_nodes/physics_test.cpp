/*
 * Tests the particle system's point physics. The first half covers per-frame update, depth sort,
 * and child emission by constant groups, root points and tracks, plus the caps that keep huge
 * counts bounded. The second half reads physics by class name from hand-built archives in both
 * modes. It checks versioned fields and defaults for fields an older version lacks, that truncated
 * or unknown blocks leave the stream ended, and that Save then Load reproduces the bytes.
 * system_writer's PhysicsBlock, PointsBlock and GroupBlock supply the nested base blocks that each
 * stream ends with.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "node_fixtures.h"
#include "particles_nodes/physics/curve_physics.h"
#include "particles_nodes/physics/point_groups.h"
#include "particles_nodes/registration.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/path_transforms.h"
#include "support/test_archive.h"
#include "system_writer.h"

namespace {

// Appended after each physics stream; reading it back shows the read stopped exactly at the
// physics' end.
constexpr int kSentinel = 0x7E57;

// A particle at (x, 0, z). The tests use x as its identity and z as its depth.
DS_SafePtr<PtclSysParticle> Make(float x, float z = 0) {
  return DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(x, 0, z)));
}

// The x coordinates in list order, so one expected vector states both which particles are kept and
// in what order.
std::vector<float> Xs(const ParticleList& list) {
  std::vector<float> xs;
  for (const auto& p : list) xs.push_back(p->position.x);
  return xs;
}

using system_writer::GroupBlock;
using system_writer::PhysicsBlock;
using system_writer::PointsBlock;

// ---- per frame

TEST(PointsTest, UpdateDropsTheDeadInOnePassKeepingOrder) {
  struct Case {
    std::vector<bool> dead;
    std::vector<float> kept;
  };
  // Dead particles get a DieOnTimer of 0, so their first Update answers false. Survivors keep
  // their relative order. The output list starts with one particle to show that Update empties it
  // even when nothing is born.
  const Case cases[] = {
      {{false, true, true, false, false}, {0, 3, 4}},
      {{true, true, true}, {}},
      {{false, false}, {0, 1}},
      {{true, false, true}, {1}},
  };
  for (const Case& c : cases) {
    QXI_PtclSysPhys_Points points;
    for (size_t i = 0; i < c.dead.size(); ++i) {
      auto p = Make(static_cast<float>(i));
      if (c.dead[i]) AttachTransform<PtclTr_DieOnTimer>(*p, 0.0f);
      points.particles.push_back(p);
    }
    ParticleList born = {Make(9)};
    points.Update(ParticleList(), 0.1f, born);
    EXPECT_TRUE(born.empty());
    EXPECT_EQ(Xs(points.particles), c.kept);
  }
}

// Largest z comes first: depths 2, 1.5 and 1 give the x order 2, 3, 1. After sorting,
// NeedsDepthSort answers false.
TEST(PointsTest, SortByDepthPutsTheFarthestFirst) {
  QXI_PtclSysPhys_Points points;
  points.particles = {Make(1, 1), Make(2, 2), Make(3, 1.5f)};
  points.SortByDepth();
  EXPECT_EQ(Xs(points.particles), (std::vector<float>{2, 3, 1}));
  EXPECT_FALSE(points.NeedsDepthSort());

  // The depth is the world one: an attached particle adds its parent's.
  auto deep = Make(0, 10);
  auto attached = Make(4, -9.5f);
  attached->parent = deep;
  attached->flags |= PtclSysParticle::kAttached;
  points.particles.push_back(attached);  // at 0.5
  points.SortByDepth();
  EXPECT_EQ(Xs(points.particles), (std::vector<float>{2, 3, 1, 4}));
  EXPECT_EQ(attached.RefCount(), 2);  // by the list and here: the sort keeps no reference
}

// With no transforms, Refresh emits nothing and leaves age and position as they were.
TEST(PointsTest, RefreshWithoutTransformsChangesNothing) {
  QXI_PtclSysPhys_Points points;
  points.particles = {Make(1)};
  points.particles[0]->age = 3;
  ParticleList out;
  points.Refresh(out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(points.particles[0]->age, 3);
  EXPECT_EQ(points.particles[0]->position.x, 1);
}

// Each parent gets count children, grouped by parent: out[0..2] belong to parents[0] and out[3..5]
// to parents[1], so i / 3 picks the parent. Children die with their parent and are appended after
// the existing particle, so group index i + 1 is out[i]. With no parents, Emit clears out and the
// group keeps its seven particles.
TEST(PointGroupTest, ConstPntGroupMakesCountChildrenPerParentParentMajor) {
  QXI_PtclSysPhys_ConstPntGroup group;
  group.count.Set(3);
  const ParticleList parents = {Make(1), Make(2)};
  group.particles.push_back(Make(0));
  ParticleList out;
  group.Emit(parents, out);
  ASSERT_EQ(out.size(), 6u);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i]->parent.Get(), parents[i / 3].Get()) << i;
    EXPECT_EQ(out[i]->flags, static_cast<uint32_t>(PtclSysParticle::kDiesWithParent));
    EXPECT_EQ(group.particles[i + 1].Get(), out[i].Get());
  }
  group.Emit(ParticleList(), out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(group.particles.size(), 7u);
}

// A count of 0xFFFFFFFF is capped: the group's total stops at kMaxParticles, and once it is full a
// further Emit adds nothing.
TEST(PointGroupTest, HostileCountStopsAtTheCap) {
  QXI_PtclSysPhys_ConstPntGroup group;
  group.count.Set(0xFFFFFFFFu);
  ParticleList out;
  group.Emit({Make(1), Make(2)}, out);
  EXPECT_EQ(out.size(), QXI_PtclSysPhys_Points::kMaxParticles);
  EXPECT_EQ(group.particles.size(), QXI_PtclSysPhys_Points::kMaxParticles);
  group.Emit({Make(3)}, out);
  EXPECT_TRUE(out.empty());
}

// A zero-length curve combined with an extreme depth, speed or pause is expected to keep
// positions, size and life fraction finite.
TEST(PointGroupTest, HostileTrackValuesStayFinite) {
  RegisterGeometryClasses();
  struct Case {
    bool perspective;
    unsigned depth, speed, pause;
  };
  const Case cases[] = {
      {true, 0, 0xFFFFFFFFu, 0}, {true, 0xFFFFFFFFu, 50, 0}, {false, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    std::unique_ptr<QXI_PtclSysPhys_Track> track(c.perspective ? new QXI_PtclSysPhys_TrackPerspective()
                                                               : new QXI_PtclSysPhys_Track());
    track->curve.Set(MakeLine(D3DXVECTOR3(2, 2, 0), D3DXVECTOR3(2, 2, 0)));  // zero length
    track->count.Set(4);
    track->motion.depth.Set(c.depth);
    track->motion.speed.Set(c.speed);
    track->timing.startPause.Set(c.pause);
    ParticleList out;
    track->Emit({Make(0)}, out);
    // Reset runs each transform's Reset and an Apply(0) before any frame is stepped.
    for (const auto& p : out) p->ResetTransforms();
    // Ten steps of 0.2 move each follower two seconds along the degenerate path.
    for (int i = 0; i < 10; ++i) track->Update(ParticleList(), 0.2f, out);
    for (const auto& p : track->particles) {
      EXPECT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y) && std::isfinite(p->size));
      EXPECT_TRUE(std::isfinite(p->lifeFraction));
    }
  }
}

// The root point owns exactly one particle, also held in rootParticle. Size 50 scales to 0.5 and
// transparency 40 gives alpha 1 - 0.4 = 0.6. A base angle of 90 turns the particle by -90 degrees,
// so rotation._12 is sin(-90 degrees) = -1.
TEST(PointGroupTest, RootPointFollowsItsParameters) {
  QXI_PtclSysPhys_RootPnt root;
  ASSERT_EQ(root.particles.size(), 1u);
  EXPECT_EQ(root.particles[0].Get(), root.rootParticle.Get());
  root.position.Set(D3DXVECTOR3(4, 5, 6));
  root.size.Set(50);
  root.transparency.Set(40);
  root.orientation.baseAngle.Set(90);
  ParticleList out = {Make(1)};
  root.Update(ParticleList(), 0.1f, out);
  EXPECT_TRUE(out.empty());
  const PtclSysParticle& p = *root.rootParticle;
  EXPECT_EQ(p.position, D3DXVECTOR3(4, 5, 6));
  EXPECT_FLOAT_EQ(p.size, 0.5f);
  EXPECT_FLOAT_EQ(p.alpha, 0.6f);
  EXPECT_NEAR(p.rotation._12, -1, 1e-6);  // turned by minus the base angle
  root.Clear();
  root.Update(ParticleList(), 0.1f, out);  // the root particle outlives a clear
  EXPECT_FLOAT_EQ(root.rootParticle->age, 0.2f);
}

TEST(PointGroupTest, TrackChildrenFollowTheCurveAndOutliveTheirParent) {
  RegisterGeometryClasses();
  for (const bool perspective : {false, true}) {
    std::unique_ptr<QXI_PtclSysPhys_Track> track(perspective ? new QXI_PtclSysPhys_TrackPerspective()
                                                             : new QXI_PtclSysPhys_Track());
    ASSERT_TRUE(track->curve.Value());
    EXPECT_STREQ(track->curve.Value()->GetTypeName(), "QXI_VGeom2D_BSpline");
    track->curve.Set(MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0)));
    ParticleList out;
    track->Emit({Make(0)}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->flags, 0u);
    ASSERT_EQ(out[0]->transforms.size(), 1u);
    const bool isPerspective = dynamic_cast<PtclTr_PerspectivePath*>(out[0]->transforms[0].Get()) != nullptr;
    EXPECT_EQ(isPerspective, perspective);
    out[0]->ResetTransforms();
    track->Update(ParticleList(), 1, out);
    EXPECT_GT(track->particles[0]->position.x, 0);
  }
}

// ---- stored forms

class PhysicsReadTest : public BothModesTest {
 protected:
  // ReadByClassName builds objects from the names in the stream, so the geometry and particle
  // classes are registered first.
  void SetUp() override {
    RegisterGeometryClasses();
    RegisterNodeParticleClasses();
  }
  // Reads one physics from `w` and checks that the stream stands right after it.
  template <class T>
  std::unique_ptr<T> Read(ArchiveWriter w) {
    w.Int(kSentinel);
    auto& a = Open(w);
    auto physics = QXI_IOF_Item::ReadByClassName<T>(a.archive());
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    return physics;
  }
};
INSTANTIATE_BOTH_MODES(PhysicsReadTest);

// The point-cloud wrapper's count of 4 comes before the points block. Versions 1 to 3 as
// PhysicsBlock writes them carry no shape. A version 3 block with flag 1 is followed by a saved
// 3-4-5 line, whose length must read back as 5.
TEST_P(PhysicsReadTest, PhysicsBlockVersions) {
  QXI_VGeom2D_LineSegment line;
  line.SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(3, 4, 0));
  const std::vector<uint8_t> shape = SavedBytes(line);
  struct Case {
    std::vector<uint8_t> physics;
    bool hasShape;
  };
  const Case cases[] = {
      {PhysicsBlock(1).bytes(), false},
      {PhysicsBlock(2).bytes(), false},
      {PhysicsBlock(3).bytes(), false},  // flag 0 reads nothing more
      {ArchiveWriter().Block(L"QXI_PtclSys_Physics", 3).WString(L"").Long(1).Bytes(shape).bytes(), true},
  };
  for (const Case& c : cases) {
    auto group = Read<QXI_PtclSysPhys_ConstPntGroup>(ArchiveWriter()
                                                         .Block(L"QXI_PtclSysPhys_PntCloud", 1)
                                                         .UInt(4)
                                                         .Block(L"QXI_PtclSysPhys_Points", 1)
                                                         .Bytes(c.physics));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->count.Value(), 4u);
    EXPECT_FALSE(group->origin);
    EXPECT_EQ(static_cast<bool>(group->shape.Value()), c.hasShape);
    if (c.hasShape) {
      EXPECT_FLOAT_EQ(dynamic_cast<QXI_VGeom2D_Curve&>(*group->shape.Value()).GetLength(), 5);
    }
  }
}

// Orientation bytes: version 2, reverse 0, spin 0, base angle 30. Version 1 has no size or
// transparency, so both scale to 1. Version 2 adds them after the orientation: size 50 gives 0.5,
// and transparency scales as 1 minus hundredths, so 20 gives 0.8.
TEST_P(PhysicsReadTest, RootPointVersions) {
  const ArchiveWriter orientation = ArchiveWriter().Int(2).Int(0).UInt(0).UInt(30);
  auto v1 = Read<QXI_PtclSysPhys_RootPnt>(ArchiveWriter()
                                              .Block(L"QXI_PtclSysPhys_RootPnt", 1)
                                              .Float(1)
                                              .Float(2)
                                              .Float(3)
                                              .Bytes(orientation.bytes())
                                              .Bytes(PointsBlock(3).bytes()));
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->position.Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(v1->orientation.baseAngle.Value(), 30u);
  EXPECT_FLOAT_EQ(v1->size.ScaledValue(), 1.0f);
  EXPECT_FLOAT_EQ(v1->transparency.ScaledValue(), 1.0f);

  auto v2 = Read<QXI_PtclSysPhys_RootPnt>(ArchiveWriter()
                                              .Block(L"QXI_PtclSysPhys_RootPnt", 2)
                                              .Float(1)
                                              .Float(2)
                                              .Float(3)
                                              .Bytes(orientation.bytes())
                                              .UInt(50)
                                              .UInt(20)
                                              .Bytes(PointsBlock(3).bytes()));
  ASSERT_TRUE(v2);
  EXPECT_FLOAT_EQ(v2->size.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(v2->transparency.ScaledValue(), 0.8f);
}

// Version 1 holds only curve, motion and group, so depth keeps its default of 5 and reverse and
// all timing values stay 0.
TEST_P(PhysicsReadTest, TrackVersions) {
  const std::vector<uint8_t> line = SavedBytes(*MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0)));
  const ArchiveWriter motion = ArchiveWriter().Int(1).UInt(20).Int(0).Int(3).Int(2);
  auto v1 = Read<QXI_PtclSysPhys_Track>(ArchiveWriter()
                                            .Block(L"QXI_PtclSysPhys_Track", 1)
                                            .Bytes(line)
                                            .Bytes(motion.bytes())
                                            .Bytes(GroupBlock(2).bytes()));
  ASSERT_TRUE(v1);
  EXPECT_STREQ(v1->curve.Value()->GetTypeName(), "QXI_VGeom2D_LineSegment");
  EXPECT_EQ(v1->motion.speed.ScaledValue(), 20);
  EXPECT_EQ(v1->motion.pingPong.Value(), 0);
  EXPECT_EQ(v1->motion.easing.Value(), 3);
  EXPECT_EQ(v1->motion.orientation.Value(), 2);
  EXPECT_FLOAT_EQ(v1->motion.depth.ScaledValue(), 5.0f);
  EXPECT_EQ(v1->motion.reverse.Value(), 0);
  EXPECT_EQ(v1->timing.startPause.Value(), 0u);
  EXPECT_EQ(v1->timing.endPause.Value(), 0u);
  EXPECT_EQ(v1->timing.hideAtStart.Value(), 0);
  EXPECT_EQ(v1->count.Value(), 2u);

  // The perspective block wraps a version 2 track. After the line comes a depth block (version 2,
  // depth 80, reverse 1) and then the motion block. The timing block follows: version 1, start
  // 100, end 50, hideAtStart 0, hideAtEnd 1. Depth 80 scales to 8.0 and end 50 to 0.5.
  auto perspective = Read<QXI_PtclSysPhys_TrackPerspective>(ArchiveWriter()
                                                                .Block(L"QXI_PtclSysPhys_TrackPerspective", 1)
                                                                .Block(L"QXI_PtclSysPhys_Track", 2)
                                                                .Bytes(line)
                                                                .Int(2)
                                                                .UInt(80)
                                                                .Int(1)
                                                                .Bytes(motion.bytes())
                                                                .Int(1)
                                                                .UInt(100)
                                                                .UInt(50)
                                                                .Int(0)
                                                                .Int(1)
                                                                .Bytes(GroupBlock(1).bytes()));
  ASSERT_TRUE(perspective);
  EXPECT_FLOAT_EQ(perspective->motion.depth.ScaledValue(), 8.0f);
  EXPECT_EQ(perspective->motion.reverse.Value(), 1);
  EXPECT_FLOAT_EQ(perspective->timing.endPause.ScaledValue(), 0.5f);
  EXPECT_EQ(perspective->timing.hideAtEnd.Value(), 1);
  EXPECT_EQ(perspective->motion.fixedPosition.Value(), 0);
  EXPECT_EQ(perspective->motion.fixedPhase.Value(), 0u);
}

// A rect is not a curve, so the track drops it and keeps an empty curve.
TEST_P(PhysicsReadTest, TrackKeepsOnlyACurve) {
  // A rect created from its class name and saved whole, placed where the curve's bytes go.
  const std::vector<uint8_t> rect = SavedBytes(*QXI_VGeom2D::CreateByName("QXI_VGeom2D_Rect"));
  const ArchiveWriter motion = ArchiveWriter().Int(1).UInt(20).Int(0).Int(3).Int(2);
  auto track = Read<QXI_PtclSysPhys_Track>(ArchiveWriter()
                                               .Block(L"QXI_PtclSysPhys_Track", 1)
                                               .Bytes(rect)
                                               .Bytes(motion.bytes())
                                               .Bytes(GroupBlock(1).bytes()));
  ASSERT_TRUE(track);
  EXPECT_FALSE(track->curve.Value());
  // Its followers stay where they are.
  ParticleList out;
  track->Emit({Make(0)}, out);
  out[0]->position = D3DXVECTOR3(3, 3, 0);
  for (int i = 0; i < 3; ++i) track->Update(ParticleList(), 0.5f, out);
  EXPECT_EQ(track->particles[0]->position, D3DXVECTOR3(3, 3, 0));
  // Saved with a blank curve, it reads back.
  const std::vector<uint8_t> saved = SavedBytes(*track);
  auto again = Read<QXI_PtclSysPhys_Track>(ArchiveWriter().Bytes(saved));
  ASSERT_TRUE(again);
}

// An unknown shape class inside a track leaves the stream ended, yet a track still comes back with
// no curve and the default depth of 5. A root point cut after one float likewise returns an object
// and leaves the stream ended.
TEST_P(PhysicsReadTest, UnknownOrTruncatedBlocksEndTheStreamSafely) {
  auto& a = Open(ArchiveWriter().Block(L"QXI_PtclSysPhys_Track", 2).Block(L"QXI_VGeom2D_Nothing", 1).Int(5));
  auto track = QXI_IOF_Item::ReadByClassName<QXI_PtclSysPhys_Track>(a.archive());
  ASSERT_TRUE(track);
  EXPECT_TRUE(a.stream().Ended());
  EXPECT_FALSE(track->curve.Value());
  EXPECT_FLOAT_EQ(track->motion.depth.ScaledValue(), 5.0f);

  auto& b = Open(ArchiveWriter().Block(L"QXI_PtclSysPhys_RootPnt", 2).Float(1));
  auto root = QXI_IOF_Item::ReadByClassName<QXI_PtclSysPhys_RootPnt>(b.archive());
  ASSERT_TRUE(root);
  EXPECT_TRUE(b.stream().Ended());
}

// Each kind is given non-default values, saved, read back by class name and saved again. It must
// come back with the same dynamic type and identical bytes, so a field skipped by Load or Save
// shows.
TEST_P(PhysicsReadTest, SaveThenLoadGivesTheSameBytes) {
  auto root = std::make_unique<QXI_PtclSysPhys_RootPnt>();
  root->position.Set(D3DXVECTOR3(1, 2, 3));
  root->orientation.baseAngle.Set(12);
  root->size.Set(70);
  auto group = std::make_unique<QXI_PtclSysPhys_ConstPntGroup>();
  group->count.Set(9);
  auto* shape = new QXI_VGeom2D_LineSegment();
  shape->SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 0));
  group->shape.SetNew(shape);
  auto track = std::make_unique<QXI_PtclSysPhys_Track>();
  track->curve.Set(MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0)));
  track->motion.depth.Set(7);
  track->motion.reverse.Value() = 1;
  track->timing.startPause.Set(25);
  auto perspective = std::make_unique<QXI_PtclSysPhys_TrackPerspective>();
  perspective->motion.easing.Value() = 4;
  std::vector<std::unique_ptr<QXI_PtclSys_Physics>> all;
  all.push_back(std::move(root));
  all.push_back(std::move(group));
  all.push_back(std::move(track));
  all.push_back(std::move(perspective));
  for (const auto& physics : all) {
    const std::vector<uint8_t> saved = SavedBytes(*physics);
    // Read through the base class, so only the class name in the stream decides the concrete type.
    auto read = Read<QXI_PtclSys_Physics>(ArchiveWriter().Bytes(saved));
    ASSERT_TRUE(read);
    EXPECT_EQ(typeid(*read), typeid(*physics));
    EXPECT_EQ(SavedBytes(*read), saved);
  }
}

// ---- stripes and curves

ArchiveWriter GraphSpread(uint32_t base, uint32_t spread) {
  // A graph-spread parameter as stored: a constant graph block, then the base, then the spread.
  return ArchiveWriter().Bytes(ConstGraphBlock()).UInt(base).UInt(spread);
}

// The smallest stripes stream: its block header followed by a version 3 physics block.
ArchiveWriter StripesBlock() {
  return ArchiveWriter().Block(L"QXI_PtclSysPhys_PntStripes", 1).Bytes(PhysicsBlock(3).bytes());
}

// Spin direction 1, speed 40, mode 2; line values B 2, A 3, alpha 4, from version 2 C 5
// and D 6, each with its own spread.
ArchiveWriter CurvesBlock(int version) {
  ArchiveWriter w;
  w.Block(L"QXI_PtclSysPhys_Curves", version).Int(1).Int(1).UInt(40).UInt(0).Int(2).UInt(0).UInt(0);
  w.Bytes(GraphSpread(2, 12).bytes()).Bytes(GraphSpread(3, 13).bytes()).Bytes(GraphSpread(4, 14).bytes());
  // Only version 2 and later store C and D, so a version 1 block is two graph spreads shorter.
  if (version >= 2) w.Bytes(GraphSpread(5, 15).bytes()).Bytes(GraphSpread(6, 16).bytes());
  return w.Bytes(StripesBlock().bytes());
}

// Lifetime 25 scales to 2.5, size 30 stays 30, and alpha 70 scales to 0.7. Every spread scales as
// 1 minus hundredths: 10 gives 0.9, 20 gives 0.8 and 5 gives 0.95. The last check saves, reads and
// saves again for equal bytes.
TEST_P(PhysicsReadTest, TraceLineReadsItsThreePointParameters) {
  auto trace = Read<QXI_PtclSysPhys_TraceLine>(ArchiveWriter()
                                                   .Block(L"QXI_PtclSysPhys_TraceLine", 1)
                                                   .Bytes(GraphSpread(25, 10).bytes())
                                                   .Bytes(GraphSpread(30, 20).bytes())
                                                   .Bytes(GraphSpread(70, 5).bytes())
                                                   .Bytes(StripesBlock().bytes()));
  ASSERT_TRUE(trace);
  EXPECT_FLOAT_EQ(trace->pointLifetime.base.ScaledValue(), 2.5f);
  EXPECT_FLOAT_EQ(trace->pointLifetime.spread.ScaledValue(), 0.9f);
  EXPECT_FLOAT_EQ(trace->pointSize.base.ScaledValue(), 30);
  EXPECT_FLOAT_EQ(trace->pointSize.spread.ScaledValue(), 0.8f);
  EXPECT_FLOAT_EQ(trace->pointAlpha.base.ScaledValue(), 0.7f);
  EXPECT_FLOAT_EQ(trace->pointAlpha.spread.ScaledValue(), 0.95f);
  EXPECT_EQ(SavedBytes(*Read<QXI_PtclSysPhys_TraceLine>(ArchiveWriter().Bytes(SavedBytes(*trace)))),
            SavedBytes(*trace));
}

// The line curve reads its segment count before the curves block. Spin speed 40 scales to 2.0.
// Line values B, A, alpha, C and D read bases 2 to 6 and spreads 12 to 16, in that order.
TEST_P(PhysicsReadTest, CurveKindsReadTheirSizesAndTheCurveBlock) {
  auto line = Read<QXI_PtclSysPhys_LineCurv>(
      ArchiveWriter().Block(L"QXI_PtclSysPhys_LineCurv", 1).UInt(7).Bytes(CurvesBlock(2).bytes()));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->segments.Value(), 7u);
  EXPECT_EQ(line->spin.spinDirection.Value(), 1);
  EXPECT_FLOAT_EQ(line->spin.spinSpeed.base.ScaledValue(), 2.0f);
  EXPECT_EQ(line->spin.spinMode.Value(), 2);
  const GraphSpreadParam* values[] = {&line->lineValueB, &line->lineValueA, &line->lineAlpha,
                                      &line->lineValueC, &line->lineValueD};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(values[k]->base.Value(), static_cast<unsigned>(k + 2));
    EXPECT_EQ(values[k]->spread.Value(), static_cast<unsigned>(k + 12));
  }

  // Version 1 has no C and D: they keep their defaults.
  auto fractal = Read<QXI_PtclSysPhys_FractalCurv>(ArchiveWriter()
                                                       .Block(L"QXI_PtclSysPhys_FractalCurv", 1)
                                                       .UInt(3)
                                                       .UInt(100)
                                                       .Bytes(CurvesBlock(1).bytes()));
  ASSERT_TRUE(fractal);
  EXPECT_EQ(fractal->iterations.Value(), 3u);
  EXPECT_FLOAT_EQ(fractal->amplitude.ScaledValue(), 0.4f);
  EXPECT_EQ(fractal->lineValueC.base.Value(), 1u);
  EXPECT_EQ(fractal->lineValueD.base.Value(), 0u);
  EXPECT_EQ(fractal->lineValueB.base.Value(), 2u);
}

// Version 1 stores only subdivisions. Version 2 adds one amplitude base (30 gives 0.06). Version 3
// replaces it with a graph spread (40 gives 0.08) and adds octaves, knots and knot speed (7 gives
// 0.35). Version 4 adds scroll speed. Fields missing from a version keep their defaults.
TEST_P(PhysicsReadTest, NoiseCurveVersions) {
  struct Case {
    int version;
    float amplitude;
    unsigned octaves;
    unsigned knots;
    float knotSpeed;
    float scrollSpeed;
  };
  const Case cases[] = {
      {1, 0.0f, 2, 2, 2.5f, 0},   // no displacement
      {2, 0.06f, 2, 2, 2.5f, 0},  // the amplitude base alone
      {3, 0.08f, 3, 5, 0.35f, 0},
      {4, 0.08f, 3, 5, 0.35f, 9},
  };
  for (const Case& c : cases) {
    ArchiveWriter w;
    w.Block(L"QXI_PtclSysPhys_PerlinCurv", c.version).UInt(4);
    if (c.version == 2) w.UInt(30);
    if (c.version >= 3) w.Bytes(GraphSpread(40, 0).bytes()).UInt(3).UInt(5).UInt(7);
    if (c.version >= 4) w.UInt(9);
    auto perlin = Read<QXI_PtclSysPhys_PerlinCurv>(w.Bytes(CurvesBlock(2).bytes()));
    ASSERT_TRUE(perlin) << c.version;
    EXPECT_EQ(perlin->subdivisions.Value(), 4u);
    EXPECT_FLOAT_EQ(perlin->noiseAmplitude.base.ScaledValue(), c.amplitude) << c.version;
    EXPECT_EQ(perlin->octaves.Value(), c.octaves);
    EXPECT_EQ(perlin->knots.Value(), c.knots);
    EXPECT_FLOAT_EQ(perlin->knotSpeed.ScaledValue(), c.knotSpeed);
    EXPECT_FLOAT_EQ(perlin->scrollSpeed.ScaledValue(), c.scrollSpeed);
  }
}

// Zero segments become 1 and a huge count becomes kMaxCurvePoints - 1, while huge iterations stop
// at kMaxIterations. Octaves of 0 become 1 and a huge value becomes kMaxOctaves, and zero knots
// become 1. Even with the huge subdivision count, emitting yields at most kMaxCurvePoints points
// in the first stripe.
TEST_P(PhysicsReadTest, HostileCurveSizesAreHeldWithinBounds) {
  constexpr uint32_t kHuge = 0xFFFFFFFFu;
  auto line = Read<QXI_PtclSysPhys_LineCurv>(
      ArchiveWriter().Block(L"QXI_PtclSysPhys_LineCurv", 1).UInt(0).Bytes(CurvesBlock(2).bytes()));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->segments.Value(), 1u);
  line = Read<QXI_PtclSysPhys_LineCurv>(
      ArchiveWriter().Block(L"QXI_PtclSysPhys_LineCurv", 1).UInt(kHuge).Bytes(CurvesBlock(2).bytes()));
  EXPECT_EQ(line->segments.Value(), QXI_PtclSysPhys_Curves::kMaxCurvePoints - 1);

  auto fractal = Read<QXI_PtclSysPhys_FractalCurv>(ArchiveWriter()
                                                       .Block(L"QXI_PtclSysPhys_FractalCurv", 1)
                                                       .UInt(kHuge)
                                                       .UInt(kHuge)
                                                       .Bytes(CurvesBlock(2).bytes()));
  ASSERT_TRUE(fractal);
  EXPECT_EQ(fractal->iterations.Value(), QXI_PtclSysPhys_FractalCurv::kMaxIterations);

  for (uint32_t octaves : {0u, kHuge}) {
    auto perlin = Read<QXI_PtclSysPhys_PerlinCurv>(ArchiveWriter()
                                                       .Block(L"QXI_PtclSysPhys_PerlinCurv", 4)
                                                       .UInt(kHuge)
                                                       .Bytes(GraphSpread(50, 0).bytes())
                                                       .UInt(octaves)
                                                       .UInt(0)
                                                       .UInt(0)
                                                       .UInt(0)
                                                       .Bytes(CurvesBlock(2).bytes()));
    ASSERT_TRUE(perlin);
    EXPECT_EQ(perlin->octaves.Value(), octaves == 0 ? 1u : QXI_PtclSysPhys_PerlinCurv::kMaxOctaves);
    EXPECT_EQ(perlin->knots.Value(), 1u);
    ParticleList out;
    perlin->Emit({Make(0)}, out);
    EXPECT_LE(perlin->stripes[0].points->particles.size(), QXI_PtclSysPhys_Curves::kMaxCurvePoints);
  }
}

// Each kind is saved whole and then cut at four points, from just past the start to four bytes
// short of the end. Every cut read must leave the stream ended, whatever it returns.
TEST_P(PhysicsReadTest, TruncatedStripeBlocksEndTheStream) {
  QXI_PtclSysPhys_TraceLine trace;
  QXI_PtclSysPhys_LineCurv line;
  QXI_PtclSysPhys_FractalCurv fractal;
  QXI_PtclSysPhys_PerlinCurv perlin;
  // DS_IOF_Item pointers let one loop save each kind through its own virtual Save.
  for (DS_IOF_Item* item : std::initializer_list<DS_IOF_Item*>{&trace, &line, &fractal, &perlin}) {
    const std::vector<uint8_t> whole = SavedBytes(*item);
    for (size_t cut : {size_t{8}, whole.size() / 3, whole.size() / 2, whole.size() - 4}) {
      auto& a = Open(ArchiveWriter().Bytes(std::vector<uint8_t>(whole.begin(), whole.begin() + cut)));
      // The returned object is dropped; only the stream state is checked.
      QXI_IOF_Item::ReadByClassName<QXI_PtclSys_Physics>(a.archive());
      EXPECT_TRUE(a.stream().Ended()) << cut;
    }
  }
}

// A points physics with neither origin nor shape writes its block header, a version 3 physics
// block, an empty origin name and a shape flag of 0.
TEST(PhysicsSaveTest, PhysicsWithoutOriginOrShapeWritesEmptyNameAndFlagZero) {
  QXI_PtclSysPhys_Points points;
  const ArchiveWriter expected = ArchiveWriter()
                                     .Block(L"QXI_PtclSysPhys_Points", 1)
                                     .Block(L"QXI_PtclSys_Physics", 3)
                                     .WString(L"")
                                     .Long(0);
  EXPECT_EQ(SavedBytes(points), expected.bytes());
}

// SetOrigin answers false and keeps nothing for a null origin or for one whose MakeShape yields no
// shape. When a shape is made it stores both, and the temporary pointer is gone, so the physics
// holds the origin's only reference.
TEST(PhysicsSaveTest, SetOriginTakesTheOriginOnlyWithItsShape) {
  struct Origin : PtclSysOrigin {
    explicit Origin(bool makes) : makes(makes) {}
    qxi_string GetName() const override { return L"TestOrigin"; }
    std::unique_ptr<QXI_VGeom2D> MakeShape(const QXI_VGeom2D*) override {
      return makes ? std::make_unique<QXI_VGeom2D_Rect>() : nullptr;
    }
    bool makes;
  };
  QXI_PtclSysPhys_Points points;
  EXPECT_FALSE(points.SetOrigin(DS_SafePtr<PtclSysOrigin>()));
  EXPECT_FALSE(points.SetOrigin(DS_SafePtr<PtclSysOrigin>(new Origin(false))));
  EXPECT_FALSE(points.origin);
  EXPECT_FALSE(points.shape.Value());
  EXPECT_TRUE(points.SetOrigin(DS_SafePtr<PtclSysOrigin>(new Origin(true))));
  ASSERT_TRUE(points.origin);
  ASSERT_TRUE(points.shape.Value());
  EXPECT_STREQ(points.shape.Value()->GetTypeName(), "QXI_VGeom2D_Rect");
  EXPECT_EQ(points.origin.RefCount(), 1);
}

}  // namespace
