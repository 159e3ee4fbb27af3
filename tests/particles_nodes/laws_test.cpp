/*
 * Tests the particle motion laws in two halves. LawReadTest reads each law tag from hand-written
 * archive bytes in both source modes, checks its fields, and checks through a trailing sentinel
 * that the stream stands just after the law; for current layouts it also checks that saving
 * reproduces the input bytes. LawTest calls InitParticle directly, with or without a LawShape, and
 * compares positions and velocities with values recomputed in the test. Tests that depend on
 * random draws seed std::srand, replay the same rand() calls to predict each draw, then seed again
 * before calling the law, so the law consumes the identical sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <typeinfo>

#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "node_fixtures.h"
#include "particles_nodes/laws/centred_laws.h"
#include "particles_nodes/registration.h"
#include "support/test_archive.h"

namespace {

// Written after each law record, so any over- or under-read by the law makes the next int read
// differ from this value.
constexpr int kSentinel = 0x7E57;

// The motion-law base block that ends each derived law record written here: its tag at version 1
// and no fields.
ArchiveWriter LawBase() { return ArchiveWriter().Block(L"QXI_PtclSys_MotionLaw", 1); }

// A kinematic record: constant graph, speed base, speed spread, then the base block. The kinematic
// case reads 250 back as a scaled speed of 250 and a spread of 20 as 0.8.
ArchiveWriter KinematicBlock(uint32_t speed, uint32_t spread) {
  return ArchiveWriter()
      .Block(L"QXI_PtclSysMLaw_Kinematic", 1)
      .Bytes(ConstGraphBlock())
      .UInt(speed)
      .UInt(spread)
      .Bytes(LawBase().bytes());
}

// A centred record: the kinematic fields with a zero spread, then the centre offset as three
// floats with z always 0, then the base block; radial v3 and spiral v2 read the offset into
// centreOffset.
ArchiveWriter CentredBlock(uint32_t speed, float x, float y) {
  return ArchiveWriter()
      .Block(L"QXI_PtclSysMLaw_Centred", 1)
      .Bytes(ConstGraphBlock())
      .UInt(speed)
      .UInt(0)
      .Float(x)
      .Float(y)
      .Float(0)
      .Bytes(LawBase().bytes());
}

// The spiral's own fields ahead of its centred or kinematic block. The spiral cases read an
// angular speed of 90, a position of (1, 2, 3), and 1 for both inward and directionSetting from
// this sequence.
ArchiveWriter SpiralBlock() {
  return ArchiveWriter().Int(2).UInt(90).UInt(0).UInt(5).UInt(0).Float(1).Float(2).Float(3).Int(1).Int(1);
}

// False if any component is NaN or infinite.
bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Compares each component within 1e-3; `what` labels the failure message.
void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// A shape whose points come with an out-direction three units long, and whose normal
// elsewhere points along x.
class LongOutDirections : public QXI_VGeom2D {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  const char* GetTypeName() const override { return "LongOutDirections"; }
  std::unique_ptr<QXI_VGeom2D> Clone() const override { return nullptr; }
  // Puts the point at (u, v, 0) and reports a direction of length 3, so a law that used it without
  // making it a unit would give a speed of 300 instead of the default 100.
  bool PointAt(float u, float v, D3DXVECTOR3& outPoint, D3DXVECTOR3* outDirection) const override {
    outPoint = D3DXVECTOR3(u, v, 0);
    if (outDirection) *outDirection = D3DXVECTOR3(0, -3, 0);
    return true;
  }
  D3DXVECTOR3 GetCentre() const override { return D3DXVECTOR3(0, 0, 0); }
  // Always along x, which differs from the out-direction, so the test can tell which of the two
  // the law took.
  D3DXVECTOR3 NormalAt(const D3DXVECTOR3&) const override { return D3DXVECTOR3(1, 0, 0); }
};

// A shape parameter holding a rectangle.
LawShape RectShape(const D3DXVECTOR3& centre, unsigned width, unsigned height) {
  auto* rect = new QXI_VGeom2D_Rect();
  rect->centre.Set(centre);
  rect->width.Set(width);
  rect->height.Set(height);
  // With a zero width and height the rectangle shrinks to its centre, which the radial tests use
  // to fix the particle's start; RadialOnTheCentre finds the particle at (10, 20, 0).
  LawShape shape;
  shape.Set(DS_SafePtr<QXI_VGeom2D>(rect));
  return shape;
}

// Same read-then-sentinel helper as the node tests, typed to the motion-law base class.
class LawReadTest : public BothModesTest {
 protected:
  void SetUp() override {
    RegisterGeometryClasses();
    RegisterNodeParticleClasses();
  }
  // Reads one law and checks that the stream stands right after it.
  std::unique_ptr<QXI_PtclSys_MotionLaw> Read(ArchiveWriter w) {
    w.Int(kSentinel);
    auto& a = Open(w);
    auto law = QXI_IOF_Item::ReadByClassName<QXI_PtclSys_MotionLaw>(a.archive());
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
    return law;
  }
};
// Runs every LawReadTest once per source mode.
INSTANTIATE_BOTH_MODES(LawReadTest);

// Every law tag from the bytes the authoring tool writes; the current layouts are written
// back byte for byte.
TEST_P(LawReadTest, EveryLawReadsAndSavesItsBlock) {
  struct Case {
    const char* name;
    ArchiveWriter bytes;
    bool current;  // Save writes these bytes again
    std::function<void(QXI_PtclSys_MotionLaw&)> check;
  };
  // Cases marked not current hold older versions and read defaults for the fields they lack:
  // spread 0, direction setting 0, a zero centre offset, and speed 100 when the kinematic block
  // has no fields. Their saved bytes are not compared.
  const Case cases[] = {
      {"kinematic", ArchiveWriter().Bytes(KinematicBlock(250, 20).bytes()), true,
       [](QXI_PtclSys_MotionLaw& law) {
         // A reference dynamic_cast throws std::bad_cast if the read produced another class, which
         // fails the case.
         auto& k = dynamic_cast<QXI_PtclSysMLaw_Kinematic&>(law);
         EXPECT_EQ(k.speed.base.ScaledValue(), 250);
         // The scaled spread is 1 - spread/100, so 20 gives 0.8; in the speed test below, 50 gives
         // draws in [0.5, 1].
         EXPECT_FLOAT_EQ(k.speed.spread.ScaledValue(), 0.8f);
       }},
      {"vector",
       ArchiveWriter()
           .Block(L"QXI_PtclSysMLaw_Vector", 2)
           .UInt(30)
           .UInt(10)
           .Bytes(KinematicBlock(7, 0).bytes()),
       true,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& v = dynamic_cast<QXI_PtclSysMLaw_Vector&>(law);
         EXPECT_EQ(v.angle.Value(), 30u);
         EXPECT_EQ(v.spread.Value(), 10u);
         EXPECT_EQ(v.speed.base.ScaledValue(), 7);
       }},
      {"vector v1",
       ArchiveWriter().Block(L"QXI_PtclSysMLaw_Vector", 1).UInt(30).Bytes(KinematicBlock(7, 0).bytes()),
       false,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& v = dynamic_cast<QXI_PtclSysMLaw_Vector&>(law);
         EXPECT_EQ(v.angle.Value(), 30u);
         EXPECT_EQ(v.spread.Value(), 0u);
         EXPECT_EQ(v.speed.base.ScaledValue(), 7);
       }},
      {"normal",
       ArchiveWriter()
           .Block(L"QXI_PtclSysMLaw_Normal", 1)
           .Block(L"QXI_PtclSysMLaw_Vector", 2)
           .UInt(45)
           .UInt(0)
           .Bytes(KinematicBlock(3, 0).bytes()),
       true,
       [](QXI_PtclSys_MotionLaw& law) {
         EXPECT_EQ(dynamic_cast<QXI_PtclSysMLaw_Normal&>(law).angle.Value(), 45u);
       }},
      {"radial v3",
       ArchiveWriter().Block(L"QXI_PtclSysMLaw_Radial", 3).Int(2).Bytes(CentredBlock(40, 5, 6).bytes()), true,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& r = dynamic_cast<QXI_PtclSysMLaw_Radial&>(law);
         EXPECT_EQ(r.directionSetting.Value(), 2);
         EXPECT_EQ(r.speed.base.ScaledValue(), 40);
         EXPECT_EQ(r.centreOffset, D3DXVECTOR3(5, 6, 0));
       }},
      {"radial v2",
       ArchiveWriter().Block(L"QXI_PtclSysMLaw_Radial", 2).Int(1).Bytes(KinematicBlock(40, 0).bytes()), false,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& r = dynamic_cast<QXI_PtclSysMLaw_Radial&>(law);
         EXPECT_EQ(r.directionSetting.Value(), 1);
         EXPECT_EQ(r.speed.base.ScaledValue(), 40);
         EXPECT_EQ(r.centreOffset, D3DXVECTOR3(0, 0, 0));
       }},
      {"radial v1", ArchiveWriter().Block(L"QXI_PtclSysMLaw_Radial", 1).Bytes(KinematicBlock(40, 0).bytes()),
       false,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& r = dynamic_cast<QXI_PtclSysMLaw_Radial&>(law);
         EXPECT_EQ(r.directionSetting.Value(), 0);
         EXPECT_EQ(r.speed.base.ScaledValue(), 40);
       }},
      {"spiral v2",
       ArchiveWriter()
           .Block(L"QXI_PtclSysMLaw_Spiral", 2)
           .Bytes(SpiralBlock().bytes())
           .Bytes(CentredBlock(9, 1, 1).bytes()),
       true,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& s = dynamic_cast<QXI_PtclSysMLaw_Spiral&>(law);
         EXPECT_EQ(s.spiral.angularSpeed.base.ScaledValue(), 90);
         EXPECT_EQ(s.spiral.position, D3DXVECTOR3(1, 2, 3));
         EXPECT_EQ(s.spiral.inward.Value(), 1);
         EXPECT_EQ(s.centreOffset, D3DXVECTOR3(1, 1, 0));
         EXPECT_EQ(s.speed.base.ScaledValue(), 9);
       }},
      {"spiral v1",
       ArchiveWriter()
           .Block(L"QXI_PtclSysMLaw_Spiral", 1)
           .Bytes(SpiralBlock().bytes())
           .Block(L"QXI_PtclSysMLaw_Kinematic", 1),
       false,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& s = dynamic_cast<QXI_PtclSysMLaw_Spiral&>(law);
         EXPECT_EQ(s.spiral.directionSetting.Value(), 1);
         EXPECT_EQ(s.speed.base.ScaledValue(), 100);
       }},
      {"tunnel",
       ArchiveWriter()
           .Block(L"QXI_PtclSysMLCentred_Tunel", 1)
           .UInt(300)
           .Int(2)
           .Int(1)
           .UInt(50)
           .Bytes(CentredBlock(30, 0, 0).bytes()),
       true,
       [](QXI_PtclSys_MotionLaw& law) {
         auto& t = dynamic_cast<QXI_PtclSysMLCentred_Tunel&>(law);
         EXPECT_EQ(t.depth.ScaledValue(), 300);
         EXPECT_EQ(t.turning.Value(), 2);
         EXPECT_EQ(t.depthDirection.Value(), 1);
         EXPECT_FLOAT_EQ(t.focal.ScaledValue(), 6.0f);
         EXPECT_EQ(t.speed.base.ScaledValue(), 60);  // the tunnel's speed counts double
         // The tunnel adds its own transform to each particle, as TunnelAtLifeZero checks with one
         // transform after InitParticle.
         EXPECT_TRUE(t.NeedsTransform());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto law = Read(c.bytes);
    // ASSERT in this loop returns from the whole test, so a failed read skips the remaining cases.
    ASSERT_TRUE(law);
    c.check(*law);
    if (c.current) {
      // Read took its writer by value and appended the sentinel to its own copy, so c.bytes still
      // holds exactly the law record.
      EXPECT_EQ(SavedBytes(*law), c.bytes.bytes());
    }
  }
}

// The kinematic block names a graph class that is not registered. The reader ends the archive
// rather than skipping bytes of unknown length, still returns the law, and keeps the default speed
// of 100 instead of the 5 that follows.
TEST_P(LawReadTest, AnUnknownGraphEndsTheStream) {
  ArchiveWriter w;
  w.Block(L"QXI_PtclSysMLaw_Kinematic", 1).Block(L"QXI_VGraph_Nothing", 1).UInt(5).UInt(0);
  auto& a = Open(w);
  auto law = QXI_IOF_Item::ReadByClassName<QXI_PtclSysMLaw_Kinematic>(a.archive());
  ASSERT_TRUE(law);
  EXPECT_TRUE(a.archive()->Ended());
  EXPECT_EQ(law->speed.base.ScaledValue(), 100);  // kept
}

// ---- laws at work

class LawTest : public ::testing::Test {
 protected:
  // Only geometry classes are registered, because these tests build laws directly.
  void SetUp() override { RegisterGeometryClasses(); }
};

// Velocity is (cos a, -sin a) times the speed 100, so an angle of 90 gives (0, -100, 0); the three
// repeats show that no spread means no variation.
TEST_F(LawTest, VectorWithoutSpreadGoesAlongMinusTheAngle) {
  QXI_PtclSysMLaw_Vector law;
  law.angle.Set(90);
  for (int i = 0; i < 3; ++i) {
    PtclSysParticle p(D3DXVECTOR3(4, 5, 6));
    law.InitParticle(p, nullptr);
    EXPECT_EQ(p.position, D3DXVECTOR3(4, 5, 6));
    ExpectNear(p.velocity, D3DXVECTOR3(0, -100, 0), "up the screen");
  }
}

TEST_F(LawTest, VectorSpreadTurnsByHalfADrawWithinIt) {
  QXI_PtclSysMLaw_Vector law;
  law.angle.Set(30);
  law.spread.Set(20);
  for (const unsigned seed : {2500u, 5000u, 10000u}) {
    PtclSysParticle p;
    std::srand(seed);
    const float r = std::rand() / 32767.0f;
    // 30 degrees plus half of a draw in [-20, 20]: within 20 to 40 degrees.
    const float degrees = 30 + 0.5f * (r * 40 - 20);
    // Seeding again makes the law draw the same r that was replayed above; for example, r = 0.5
    // gives exactly 30 degrees.
    std::srand(seed);
    law.InitParticle(p, nullptr);
    const float a = degrees * 3.14159265f / 180;
    ExpectNear(p.velocity, D3DXVECTOR3(std::cos(a), -std::sin(a), 0) * 100, "turned up from x");
  }
}

// A curve's points come with their tangent, whose length is the segment's: the law takes
// the curve's unit normal instead.
TEST_F(LawTest, NormalOnACurveLeavesAlongItsUnitNormal) {
  struct Case {
    D3DXVECTOR3 to;
    unsigned angle;
    D3DXVECTOR3 velocity;
  };
  const Case cases[] = {
      {{400, 0, 0}, 0, {0, -100, 0}},           // a 400-unit line: straight up
      {{400, 0, 0}, 30, {-50, -86.60254f, 0}},  // turned 30 degrees anticlockwise
      {{300, 400, 0}, 0, {80, -60, 0}},         // the normal (0.8, -0.6) of (0.6, 0.8)
  };
  for (const Case& c : cases) {
    auto* line = new QXI_VGeom2D_LineSegment();
    line->SetLine(D3DXVECTOR3(0, 0, 0), c.to);
    LawShape shape;
    shape.Set(DS_SafePtr<QXI_VGeom2D>(line));
    QXI_PtclSysMLaw_Normal law;
    law.angle.Set(c.angle);
    for (int i = 0; i < 5; ++i) {
      PtclSysParticle p;
      law.InitParticle(p, &shape);
      ExpectNear(p.velocity, c.velocity, "the unit normal, turned");
      // The cross product of the position with the line's direction has zero length only for
      // points on the line through the origin, so this checks that the particle started on the
      // segment.
      D3DXVECTOR3 cross;
      D3DXVec3Cross(&cross, &p.position, &c.to);
      EXPECT_NEAR(VectorLength(cross), 0, 1e-1f);  // on the line
    }
  }
}

// LongOutDirections reports (0, -3, 0). The law makes it a unit, so the speed stays 100, and it
// ignores the shape's x normal.
TEST_F(LawTest, NormalTakesTheUnitOutDirectionOfThePoint) {
  LawShape shape;
  shape.Set(DS_SafePtr<QXI_VGeom2D>(new LongOutDirections()));
  QXI_PtclSysMLaw_Normal law;
  PtclSysParticle p;
  law.InitParticle(p, &shape);
  ExpectNear(p.velocity, D3DXVECTOR3(0, -100, 0), "the point's own direction, made a unit");
}

// The vector law draws its angle first even with no spread, so the test burns one rand() before
// taking the speed draw. The speed is 100 * (0.5r + 0.5) * graph(0), where graph(0) is 0.5; r = 1
// gives 50 along x at the default angle 0.
TEST_F(LawTest, SpeedTakesTheGraphAtZeroAndTheSpreadDraw) {
  QXI_PtclSysMLaw_Vector law;
  law.speed.graph.SetGraph(LineGraph({{0, 0.5f}, {1, 1}}));
  law.speed.spread.Set(50);
  PtclSysParticle p;
  std::srand(2500);
  std::rand();  // the angle, of no spread
  const float r = std::rand() / 32767.0f;
  std::srand(2500);
  law.InitParticle(p, nullptr);
  ExpectNear(p.velocity, D3DXVECTOR3(100 * (0.5f * r + 0.5f) * 0.5f, 0, 0), "base x U(0.5, 1) x graph(0)");
}

// Each velocity is compared with NormalAt at the particle's own position times 100, so the check
// holds wherever on the rectangle the particle lands.
TEST_F(LawTest, NormalFallsBackToTheShapesNormal) {
  // A rectangle's points come with no normal of their own.
  const LawShape shape = RectShape(D3DXVECTOR3(0, 0, 0), 100, 10);
  QXI_PtclSysMLaw_Normal law;
  for (int i = 0; i < 20; ++i) {
    PtclSysParticle p;
    law.InitParticle(p, &shape);
    const D3DXVECTOR3 n = shape.Value()->NormalAt(p.position);
    ExpectNear(p.velocity, n * 100, "along the normal");
    EXPECT_NE(n, D3DXVECTOR3(0, 0, 0));
  }
}

// The point-sized rectangle puts the particle on the centre after two draws for u and v. There is
// no offset to point along, so the law takes the shape's RandomDirection, which the test predicts
// after replaying the same two draws.
TEST_F(LawTest, RadialOnTheCentreTakesTheShapesRandomDirection) {
  const LawShape shape = RectShape(D3DXVECTOR3(10, 20, 0), 0, 0);
  QXI_PtclSysMLaw_Radial law;
  PtclSysParticle p;
  std::srand(5);
  std::rand();  // the point: u
  std::rand();  // and v
  const D3DXVECTOR3 expected = shape.Value()->RandomDirection() * 100;
  std::srand(5);
  law.InitParticle(p, &shape);
  EXPECT_EQ(p.position, D3DXVECTOR3(10, 20, 0));
  ExpectNear(p.velocity, expected, "random direction");
}

// The particle sits (3, 4) from the centre (10, 20), a unit direction of (0.6, 0.8); at speed 100
// that gives (60, 80) outwards and (-60, -80) inwards.
TEST_F(LawTest, RadialSettingOneSendsInwards) {
  struct Case {
    int setting;
    D3DXVECTOR3 velocity;
  };
  const Case cases[] = {
      {0, {60, 80, 0}},
      {1, {-60, -80, 0}},
      {0x40000001, {60, 80, 0}},  // only 1 is inwards, 2 random, any other outwards
  };
  for (const Case& c : cases) {
    QXI_PtclSysMLaw_Radial law;
    law.directionSetting.Set(c.setting);
    law.centreOffset = D3DXVECTOR3(10, 20, 0);
    PtclSysParticle p(D3DXVECTOR3(13, 24, 0));
    law.InitParticle(p, nullptr);
    ExpectNear(p.velocity, c.velocity, "along (3, 4) from the centre");
  }
  // With a shape, the offset moves the shape's centre: a point-sized rectangle at
  // (100, 100) places the particle there, (3, 4) from (97, 96).
  const LawShape shape = RectShape(D3DXVECTOR3(100, 100, 0), 0, 0);
  QXI_PtclSysMLaw_Radial law;
  law.centreOffset = D3DXVECTOR3(-3, -4, 0);
  PtclSysParticle p;
  law.InitParticle(p, &shape);
  ExpectNear(p.velocity, D3DXVECTOR3(60, 80, 0), "from the shifted centre");
}

// The angular speed is 90 * (0.5r + 0.5) degrees, from the scaled spread 50. Setting 2 takes the
// sign from the low bit of a second draw. Applying the transform for one time unit turns (10, 0)
// about the origin by that signed angle.
TEST_F(LawTest, SpiralGivesEachParticleItsDrawAndSign) {
  QXI_PtclSysMLaw_Spiral law;
  law.spiral.angularSpeed.base.Set(90);
  law.spiral.angularSpeed.spread.Set(50);
  law.spiral.directionSetting.Value() = 2;  // the particle's own sign
  for (const unsigned seed : {2500u, 5000u, 7500u, 10000u}) {
    PtclSysParticle p(D3DXVECTOR3(10, 0, 0));
    std::srand(seed);
    const float r = std::rand() / 32767.0f;
    const float sign = (std::rand() & 1) ? -1.0f : 1.0f;
    std::srand(seed);
    law.InitParticle(p, nullptr);
    ASSERT_EQ(p.transforms.size(), 1u);
    p.transforms[0]->Apply(1, p);
    const float a = 90 * (0.5f * r + 0.5f) * sign * 3.14159265f / 180;
    ExpectNear(p.position, D3DXVECTOR3(10 * std::cos(a), 10 * std::sin(a), 0), "turned about the origin");
  }
}

// From seed 123, 400 launches must each have speed 100, with between 160 and 240 of them inwards.
// At (3, 4) from the origin, outwards has x = 60 and inwards has x = -60, so the sign of x counts
// them.
TEST_F(LawTest, RadialSettingTwoSendsAboutHalfInwards) {
  QXI_PtclSysMLaw_Radial law;
  law.directionSetting.Set(2);
  law.centreOffset = D3DXVECTOR3(0, 0, 0);
  std::srand(123);
  int inwards = 0;
  constexpr int kCount = 400;
  for (int i = 0; i < kCount; ++i) {
    PtclSysParticle p(D3DXVECTOR3(3, 4, 0));
    law.InitParticle(p, nullptr);
    EXPECT_NEAR(VectorLength(p.velocity), 100, 1e-3f);
    inwards += p.velocity.x < 0;
  }
  EXPECT_GT(inwards, kCount * 2 / 5);
  EXPECT_LT(inwards, kCount * 3 / 5);
}

// At life 0, z is 0 and f is 0, so the size stays 1 and there is no displacement. The velocity is
// the vector to the centre, (-30, -40), which has length 50 rather than the speed.
TEST_F(LawTest, TunnelAtLifeZeroLeavesSizeAndDisplacement) {
  QXI_PtclSysMLCentred_Tunel law;
  law.depth.Set(500);
  PtclSysParticle p(D3DXVECTOR3(30, 40, 0));
  law.InitParticle(p, nullptr);
  EXPECT_TRUE(p.flags & PtclSysParticle::kPlacedByDisplacement);
  ASSERT_EQ(p.transforms.size(), 1u);
  p.transforms[0]->Apply(0, p);
  EXPECT_EQ(p.size, 1);
  EXPECT_EQ(p.displacement, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(p.position.z, 0);
  ExpectNear(p.velocity, D3DXVECTOR3(-30, -40, 0), "towards the centre");
  // Half-way in: f = z / (focal + z) with z = 250 and focal 11.
  p.lifeFraction = 0.5f;
  p.transforms[0]->Apply(0, p);
  const float f = 250.0f / 261.0f;
  EXPECT_FLOAT_EQ(p.size, 1 - f);
  ExpectNear(p.displacement, D3DXVECTOR3(-30, -40, 0) * f, "drawn towards the centre");
}

// A speed of 30 turns 60 degrees per second, so the half second applied below turns 30 degrees.
// The particle starts 10 from the centre (50, 50). z is depth 100 times the life, or 100 times (1
// - life) when depthDirection is 1; life 0.25 gives z = 25 and f = 25/36.
TEST_F(LawTest, TunnelTurnsAndSinksOrRises) {
  QXI_PtclSysMLCentred_Tunel law;  // focal distance 11
  law.depth.Set(100);
  law.speed.base.Set(30);  // 60 degrees per second
  law.centreOffset = D3DXVECTOR3(50, 50, 0);
  const float c30 = std::cos(3.14159265f / 6), s30 = 0.5f;
  struct Case {
    int turning;
    float sign;  // the particle's own
    int depthDirection;
    float life;
    D3DXVECTOR3 turned;  // from the centre, after half a second
    float z;
  };
  const Case cases[] = {
      {0, -1, 0, 0.25f, {10 * c30, 10 * s30, 0}, 25},  // +30 degrees: clockwise on screen
      {1, 1, 0, 0.25f, {10 * c30, -10 * s30, 0}, 25},
      {2, -1, 0, 0.25f, {10 * c30, -10 * s30, 0}, 25},  // the particle's sign
      {2, 1, 0, 0.25f, {10 * c30, 10 * s30, 0}, 25},
      {0, 1, 1, 0.25f, {10 * c30, 10 * s30, 0}, 75},  // coming out: 1 - life
      // Outside 0..1 the life counts as its nearest end.
      {0, 1, 0, 1.5f, {10 * c30, 10 * s30, 0}, 100},
      {0, 1, 0, -0.5f, {10 * c30, 10 * s30, 0}, 0},
      {0, 1, 1, 1.11f, {10 * c30, 10 * s30, 0}, 0},  // unclamped, focal + z would be 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turning << " " << c.sign << " " << c.depthDirection << " "
                                    << c.life);
    law.turning.Value() = c.turning;
    law.depthDirection.Value() = c.depthDirection;
    // Built directly with the case's sign, so no random draw is involved.
    QXI_PtclSysMLCentred_Tunel::Transform transform(&law, c.sign);
    PtclSysParticle p(D3DXVECTOR3(60, 50, 0));
    p.lifeFraction = c.life;
    EXPECT_TRUE(transform.Apply(0.5f, p));
    ExpectNear(p.position, D3DXVECTOR3(50, 50, c.z) + c.turned, "turned about the centre");
    const D3DXVECTOR3 d = -c.turned;  // towards the centre
    const float f = c.z / (11 + c.z);
    D3DXVECTOR3 displacement = d * f;
    // When coming out, the displacement also subtracts d times the full-depth factor 100 / (11 +
    // 100).
    if (c.depthDirection == 1) displacement -= d * (100.0f / 111);
    ExpectNear(p.velocity, d, "towards the centre");
    ExpectNear(p.displacement, displacement, "drawn in perspective");
    // The radius is 10, so d / 10 is the unit direction towards the centre.
    ExpectNear(p.direction, d / 10, "unit");
    EXPECT_NEAR(p.size, 1 - f, 1e-5f);
  }
}

// No law may dereference a missing shape or divide by a zero distance: the motion-law
// effect hands them none, and a particle may start on the centre.
TEST_F(LawTest, EveryLawWithoutAShapeGivesFiniteValues) {
  QXI_PtclSysMLaw_Kinematic kinematic;
  QXI_PtclSysMLaw_Vector vector;
  QXI_PtclSysMLaw_Normal normal;
  QXI_PtclSysMLaw_Radial radial;
  QXI_PtclSysMLaw_Spiral spiral;
  QXI_PtclSysMLCentred_Tunel tunnel;
  // A nonzero depth and turning 2 make the tunnel run its transform and its random-sign branch.
  tunnel.depth.Set(100);
  tunnel.turning.Set(2);
  QXI_PtclSys_MotionLaw* laws[] = {&kinematic, &vector, &normal, &radial, &spiral, &tunnel};
  for (QXI_PtclSys_MotionLaw* law : laws) {
    for (const D3DXVECTOR3& start : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(7, -3, 0)}) {
      PtclSysParticle p(start);
      law->InitParticle(p, nullptr);
      p.ResetTransforms();
      for (int i = 0; i < 5; ++i) {
        // The life steps through 0, 0.25, 0.5, 0.75 and 1 while each update advances 0.1.
        p.lifeFraction = i / 4.0f;
        p.Update(0.1f);
      }
      EXPECT_TRUE(Finite(p.position) && Finite(p.velocity) && Finite(p.displacement) && std::isfinite(p.size))
          << typeid(*law).name();
    }
  }
  // The normal law keeps the position and launches along x.
  PtclSysParticle p(D3DXVECTOR3(1, 2, 0));
  normal.InitParticle(p, nullptr);
  EXPECT_EQ(p.position, D3DXVECTOR3(1, 2, 0));
  ExpectNear(p.velocity, D3DXVECTOR3(100, 0, 0), "x");
}

}  // namespace
