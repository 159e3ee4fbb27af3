#include "particles_nodes/geometry/emit_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>

#include "geometry/registration.h"
#include "particles_nodes/geometry/field_shapes.h"
#include "particles_nodes/geometry/follower_geometry.h"
#include "particles_nodes/geometry/line_shapes.h"
#include "particles_nodes/transforms/emit_transforms.h"

namespace {

constexpr float kHalfTurn = 3.14159265f;

DS_SafePtr<PtclSysParticle> At(float x, float y) {
  return DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(x, y, 0)));
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// An emitter that makes one particle in a frame of a tenth of a second, at the speed
// `speed` whatever its seed, from a point figure at (10, 0) from the start.
template <class Shape>
void OneEach(Shape& shape, unsigned int speed = 40) {
  RegisterGeometryClasses();
  shape.Count.Set(10);
  shape.Speed.Set(speed);
  shape.Figure.SetRectFigure(0, 0);
  shape.Figure.Value()->offset.Set(D3DXVECTOR3(10, 0, 0));
}

// A parent at (100, 50) turned a quarter turn, old enough for one particle.
DS_SafePtr<PtclSysParticle> TurnedParent() {
  auto parent = At(100, 50);
  D3DXMatrixRotationZ(&parent->rotation, kHalfTurn / 2);
  parent->age = 0.05f;
  return parent;
}

// ---- figure shapes

TEST(EmitShapesTest, PointStartsOnTheFigureTurnedWithItsParent) {
  struct Case {
    int attached;
    int invert;
    D3DXVECTOR3 position;
    D3DXVECTOR3 direction;
  };
  // The figure's point (10, 0) and direction (1, 0) turned a quarter turn: (0, 10) and
  // (0, 1), about the parent for a free particle.
  const Case cases[] = {
      {0, 0, {100, 60, 0}, {0, 1, 0}},
      {0, 1, {100, 60, 0}, {0, -1, 0}},
      {1, 0, {0, 10, 0}, {0, 1, 0}},
      {1, 7, {0, 10, 0}, {0, -1, 0}},  // any stored inversion is a switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.attached << " " << c.invert);
    QXI_PSGeomEmit_Point point;
    OneEach(point);
    point.Attached.Set(c.attached);
    point.InvertDirection.Set(c.invert);
    ParticleList out;
    point.Emit(0.1f, TurnedParent(), out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(point.Particles.size(), 1u);
    EXPECT_EQ(point.Particles[0], out[0]);
    const PtclSysParticle& p = *out[0];
    ExpectNear(p.position, c.position);
    ExpectNear(p.direction, c.direction);
    ExpectNear(p.velocity, c.direction * 40);
  }
}

TEST(EmitShapesTest, SectorAndRectDirections) {
  auto parent = TurnedParent();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QXI_PSGeometry_Emitter>()> make;
    D3DXVECTOR3 position;   // the figure's point, not turned
    D3DXVECTOR3 direction;  // before the parent's quarter turn
  };
  const Case cases[] = {
      {"sector 90 points up",
       [] {
         auto s = std::make_unique<QXI_PSGeomEmit_Sector>();
         s->Sector.Set(90);
         return s;
       },
       {110, 50, 0},
       {0, -1, 0}},
      {"rect 180",
       [] {
         auto s = std::make_unique<QXI_PSGeomEmit_Rect>();
         s->Sector.Set(180);
         return s;
       },
       {110, 50, 0},
       {-1, 0, 0}},
      // The edge direction (1, 0) turned by 90 - 360 degrees.
      {"rect edge",
       [] {
         auto s = std::make_unique<QXI_PSGeomEmit_Rect>();
         s->Sector.Set(90);
         s->EdgeMode.Set(1);
         return s;
       },
       {110, 50, 0},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QXI_PSGeometry_Emitter> shape = c.make();
    OneEach(*shape);
    ParticleList out;
    shape->Emit(0.1f, parent, out);
    ASSERT_EQ(out.size(), 1u);
    const PtclSysParticle& p = *out[0];
    ExpectNear(p.position, c.position);
    // A quarter turn under row vectors: (x, y) -> (-y, x).
    const D3DXVECTOR3 turned(-c.direction.y, c.direction.x, 0);
    ExpectNear(p.direction, turned);
    ExpectNear(p.velocity, turned * 40);
  }
}

TEST(EmitShapesTest, SectorWidthSpreadsEvenlyAboutItsDirection) {
  QXI_PSGeomEmit_Sector sector;
  OneEach(sector);
  sector.Count.Set(2000);
  sector.Sector.Set(90);
  sector.Sector.spread.Set(60);
  auto parent = At(0, 0);
  parent->age = 0.5f;
  ParticleList out;
  sector.Emit(1, parent, out);
  ASSERT_GT(out.size(), 900u);
  float sumX = 0;
  for (const auto& p : out) {
    const float degrees = std::atan2(-p->direction.y, p->direction.x) * 180 / kHalfTurn;
    EXPECT_GE(degrees, 60 - 1e-3f);
    EXPECT_LE(degrees, 120 + 1e-3f);
    sumX += p->direction.x;
  }
  EXPECT_NEAR(sumX / out.size(), 0, 0.05f);
}

TEST(EmitShapesTest, CircularOrbitsAndDriftsAtTheJitteredSpeeds) {
  struct Case {
    int orbit;
    int radialMode;
    float turn;    // the orbit's sign
    float radius;  // after one second
  };
  const Case cases[] = {{0, 0, 1, 15}, {1, 0, -1, 15}, {-3, 1, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.orbit << " " << c.radialMode);
    QXI_PSGeomEmit_Circular circular;
    OneEach(circular, 90);  // degrees per second
    circular.OrbitMode.Set(c.orbit);
    circular.RadialSpeed.Set(10);
    circular.RadialSpeed.percent.Set(100);  // each particle its own share of 10
    circular.RadialMode.Set(c.radialMode);
    auto parent = At(100, 50);
    parent->age = 0.05f;
    ParticleList out;
    circular.Emit(0.1f, parent, out);
    ASSERT_EQ(out.size(), 1u);
    PtclSysParticle& p = *out[0];
    ExpectNear(p.position, D3DXVECTOR3(110, 50, 0));
    ExpectNear(p.velocity, D3DXVECTOR3(0, 10 * c.turn, 0));
    ExpectNear(p.direction, D3DXVECTOR3(0, c.turn, 0));

    // The radial share shows in how far the particle has moved out or in after a second;
    // the orbit has turned it a quarter turn about the start.
    p.Update(1);
    const D3DXVECTOR3 from = p.position - D3DXVECTOR3(100, 50, 0);
    EXPECT_NEAR(from.x, 0, 1e-3f);
    const float drift = std::fabs(from.y) - 10;
    EXPECT_NEAR(std::copysign(1.0f, from.y), c.turn, 0);
    EXPECT_LE(std::fabs(drift), 10.0f);
    EXPECT_GE(drift * (c.radialMode ? -1 : 1), 0.0f);
  }
}

// ---- line shapes

// A straight path from (0, 0) to (100, 0), or from (0, 0) to (0, 100).
template <class Shape>
void OnStraightPath(Shape& shape, bool vertical = false) {
  OneEach(shape, 20);
  shape.Path.InsertPoint(DX_BSplinePnt(D3DXVECTOR3(0, 0, 0)), nullptr);
  shape.Path.InsertPoint(DX_BSplinePnt(vertical ? D3DXVECTOR3(0, 100, 0) : D3DXVECTOR3(100, 0, 0)), nullptr);
  shape.Path.Rebuild();
}

TEST(EmitShapesTest, LineRunsAlongThePathAtTheEmittersSpeed) {
  for (int attached : {0, 1}) {
    SCOPED_TRACE(attached);
    QXI_PSGeomEmit_Line line;
    OnStraightPath(line);
    line.Attached.Set(attached);
    auto parent = At(100, 50);
    parent->age = 0.05f;
    ParticleList out;
    line.Emit(0.1f, parent, out);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(line.Particles.size(), 1u);
    PtclSysParticle& p = *out[0];
    const uint32_t both = PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent;
    EXPECT_EQ(p.flags & both, attached ? both : 0u);
    ExpectNear(p.position, D3DXVECTOR3(0, 0, 0));  // put on the path at once
    EXPECT_TRUE(p.Update(2));
    ExpectNear(p.position, D3DXVECTOR3(40, 0, 0), 1e-3f);
    EXPECT_NEAR(p.lifeFraction, 0.4f, 1e-4f);
    EXPECT_FALSE(p.Update(4));  // past the end
  }

  // On a path without points the particles have nowhere to run: they leave at once.
  QXI_PSGeomEmit_Line bare;
  OneEach(bare);
  auto parent = At(0, 0);
  parent->age = 0.05f;
  ParticleList out;
  bare.Emit(0.1f, parent, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(std::isfinite(out[0]->position.x));
  bare.UpdateParticles(0.1f);
  EXPECT_TRUE(bare.Particles.empty());
}

TEST(EmitShapesTest, PathStartsOnThePathTurnedFromItsTangent) {
  struct Case {
    int absolute;
    D3DXVECTOR3 direction;
  };
  // Direction 90 on a path running down the screen: relative to the tangent (0, 1) a
  // quarter turn back, (1, 0); absolute, straight up.
  const Case cases[] = {{0, {1, 0, 0}}, {1, {0, -1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.absolute);
    QXI_PSGeomEmit_Path path;
    OnStraightPath(path, true);
    path.Count.Set(100);
    path.Lifetime.Set(0.5f);
    path.Attached.Set(1);
    path.AbsoluteDirection.Set(c.absolute);
    path.Direction.Set(90);
    auto parent = At(0, 0);
    parent->age = 0.5f;
    ParticleList out;
    path.Emit(0.5f, parent, out);
    ASSERT_EQ(out.size(), 50u);
    float lowest = 100, highest = 0;
    for (const auto& p : out) {
      EXPECT_EQ(p->flags & (PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent),
                PtclSysParticle::kAttached);
      EXPECT_NEAR(p->position.x, 0, 1e-3f);
      lowest = std::min(lowest, p->position.y);
      highest = std::max(highest, p->position.y);
      ExpectNear(p->direction, c.direction);
      ExpectNear(p->velocity, c.direction * 20);
    }
    EXPECT_LT(lowest, 10);  // spread over the path
    EXPECT_GT(highest, 90);
    path.UpdateParticles(0.4f);
    EXPECT_EQ(path.Particles.size(), 50u);
    path.UpdateParticles(0.2f);  // the lifetime is over
    EXPECT_TRUE(path.Particles.empty());
  }

  // A path of fewer than two samples puts every particle at distance 0.
  QXI_PSGeomEmit_Path empty;
  OneEach(empty);
  auto parent = At(0, 0);
  parent->age = 0.05f;
  ParticleList out;
  empty.Emit(0.1f, parent, out);
  ASSERT_EQ(out.size(), 1u);
  ExpectNear(out[0]->position, D3DXVECTOR3(0, 0, 0));
  EXPECT_TRUE(std::isfinite(out[0]->direction.x));
}

// ---- perspective shapes

TEST(EmitShapesTest, FieldKeepsItsParticlesSortedByDepth) {
  QXI_PSGeomEmit_Field field;
  OneEach(field);
  field.Count.Set(50);
  field.FieldWidth.Set(200);
  field.FieldDepth.Set(100);
  auto parent = At(0, 0);
  ParticleList out;
  for (int frame = 0; frame < 10; ++frame) {
    parent->age = frame * 0.1f;
    field.Emit(0.1f, parent, out);
  }
  ASSERT_GE(field.Particles.size(), 50u);
  EXPECT_EQ(out.size(), field.Particles.size());
  for (size_t i = 1; i < field.Particles.size(); ++i) {
    EXPECT_LE(field.Particles[i - 1]->velocity.y, field.Particles[i]->velocity.y);
  }
  for (const auto& p : out) {
    EXPECT_LE(std::fabs(p->velocity.x), 0.5f);
    EXPECT_LE(std::fabs(p->velocity.y), 0.5f);
    EXPECT_EQ(p->velocity.z, 0);
  }
}

TEST(EmitShapesTest, StreamStartsAlongItsSegmentWithBlendedDirections) {
  QXI_PSGeomEmit_Stream stream;
  OneEach(stream);
  stream.Count.Set(20);
  stream.StreamStart.Set(D3DXVECTOR3(0, 0, 0));
  stream.StreamEnd.Set(D3DXVECTOR3(100, 0, 0));
  stream.StartDirection.Set(90);
  stream.EndDirection.Set(0);
  stream.SizeJitter.base.Set(100);
  auto parent = At(5, 7);
  parent->age = 0.5f;
  ParticleList out;
  stream.Emit(1, parent, out);
  ASSERT_EQ(out.size(), 10u);
  for (const auto& p : out) {
    const float t = (p->position.x - 5) / 100;
    EXPECT_NEAR(p->position.y, 7, 1e-4f);
    ExpectNear(p->direction, D3DXVECTOR3(t, t - 1, 0));
    // Without perspective the flow moves it at the emitter's speed, size unchanged.
    p->Update(0);
    ExpectNear(p->velocity, D3DXVECTOR3(t, t - 1, 0) * 40, 1e-3f);
    EXPECT_FLOAT_EQ(p->size, 1);
  }
}

// ---- transforms

TEST(EmitShapesTest, StandardForcesPushAsTheirModesSay) {
  struct Case {
    int gravityMode, gravity, dragMode;
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 expected;
  };
  const D3DXVECTOR3 v(3, 4, 0);  // speed 5, direction (0.6, 0.8)
  const Case cases[] = {
      {1, 2, 0, v, {0, 10, 0}},
      {2, 2, 0, v, {0, -10, 0}},
      {7, 2, -1, v, {0, -10, 0}},
      {0, 2, 0, v, {0, 0, 0}},
      {0, 0, 3, {4, -2, 1}, {-2, 1, -0.5f}},  // -0.5 v
      {2, 2, 9, {0, 4, 0}, {0, -12, 0}},
      {0, 0, 2, v, {-0.15f, -0.2f, 0}},     // -0.5 x 0.02 x 25 along the motion
      {0, 0, 1, v, {-0.1125f, -0.15f, 0}},  // and by the size spread (0.75)
  };
  SpreadFloatParam sizeJitter;
  sizeJitter.spread.Set(50);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gravityMode << " " << c.dragMode);
    ForceParams forces;
    forces.GravityMode.Set(c.gravityMode);
    forces.Gravity.Set(c.gravity);
    forces.DragMode.Set(c.dragMode);
    PtclSysParticle p;
    p.velocity = c.velocity;
    p.direction = D3DXVECTOR3(0.6f, 0.8f, 0);
    p.seeds[1] = 0.5f;
    p.acceleration = D3DXVECTOR3(0, 0, 0);
    EXPECT_TRUE(PtclTr_StandardForces(&forces, &sizeJitter).Apply(0.1f, p));
    ExpectNear(p.acceleration, c.expected, 1e-5f);
  }
}

TEST(EmitShapesTest, PerspectiveFieldPlacesByDepth) {
  struct Case {
    unsigned width, depth, tilt;
    D3DXVECTOR2 coordinate;
    D3DXVECTOR3 position;
    float size;
  };
  const float k = 100 / (std::sqrt(0.75f) * 50 + 100);
  const Case cases[] = {
      {200, 100, 0, {0.25f, 0.5f}, {51, 52, 3}, 1},  // tilt 1: no perspective
      {200, 100, 50, {0.25f, 0.5f}, {1 + 50 * k, 2 + 25 * k, 3}, k},
      {200, 100, 50, {0.25f, 0}, {51, 2, 3}, 1},        // depth 0
      {200, 0, 50, {0.25f, 0.5f}, {51, 2, 3}, 1},       // a field without depth
      {200, 100, 300, {0.25f, 0.5f}, {51, -48, 3}, 1},  // the tilt stops at -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.depth << " " << c.tilt << " " << c.coordinate.y);
    QXI_PSGeomEmit_Field field;
    field.Offset.Set(D3DXVECTOR3(1, 2, 3));
    field.FieldWidth.Set(c.width);
    field.FieldDepth.Set(c.depth);
    field.Tilt.Set(c.tilt);
    PtclSysParticle p;
    p.velocity = D3DXVECTOR3(c.coordinate.x, c.coordinate.y, 0);
    PtclTr_PerspectiveField transform(&field);
    for (int frame = 0; frame < 3; ++frame) {  // z holds the offset, frame after frame
      p.size = 1;
      EXPECT_TRUE(transform.Apply(0.1f, p));
    }
    ExpectNear(p.position, c.position);
    EXPECT_NEAR(p.size, c.size, 1e-5f);
  }
}

TEST(EmitShapesTest, PerspectiveFlowScalesAcrossTheStream) {
  struct Case {
    D3DXVECTOR3 end;
    unsigned endDirection;
    int perspective;
    float factor;
  };
  // Start direction up, end direction 45 degrees: q = 0 and 1, so 20 units across a
  // 100-unit stream (e = 0.2) give 1.2.
  const Case cases[] = {
      {{100, 0, 0}, 45, 1, 1.2f},
      {{100, 0, 0}, 45, 0, 1},
      {{0, 0, 0}, 45, 1, 1},   // the ends meet
      {{100, 0, 0}, 0, 1, 1},  // the end direction runs along the stream
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.end.x << " " << c.endDirection << " " << c.perspective);
    QXI_PSGeomEmit_Stream stream;
    stream.Speed.Set(50);
    stream.Speed.percent.Set(100);
    stream.StreamEnd.Set(c.end);
    stream.StartDirection.Set(90);
    stream.EndDirection.Set(c.endDirection);
    stream.Perspective.Set(c.perspective);
    PtclSysParticle p;
    p.position = D3DXVECTOR3(30, 20, 0);
    p.direction = D3DXVECTOR3(0, -1, 0);
    EXPECT_TRUE(PtclTr_PerspectiveFlow(&stream, 0.5f).Apply(0.1f, p));
    ExpectNear(p.velocity, D3DXVECTOR3(0, -25 * c.factor, 0));  // half of 50 at seed 0.5
    EXPECT_NEAR(p.size, c.factor, 1e-5f);
  }
}

// ---- limits

TEST(EmitShapesTest, HostileCountsStopAtTheParticleLimit) {
  std::unique_ptr<QXI_PSGeometry_Emitter> shapes[] = {
      std::make_unique<QXI_PSGeomEmit_Point>(),  std::make_unique<QXI_PSGeomEmit_Circular>(),
      std::make_unique<QXI_PSGeomEmit_Sector>(), std::make_unique<QXI_PSGeomEmit_Rect>(),
      std::make_unique<QXI_PSGeomEmit_Field>(),  std::make_unique<QXI_PSGeomEmit_Stream>(),
      std::make_unique<QXI_PSGeomEmit_Line>(),   std::make_unique<QXI_PSGeomEmit_Path>(),
  };
  const size_t room = 10;
  for (auto& shape : shapes) {
    OneEach(*shape);
    shape->Count.Set(0xFFFFFFFFu);
    // Nearly full already, so that the test makes only the last few.
    shape->Particles.assign(QXI_PtclSys_Geometry::kMaxParticles - room, At(0, 0));
    auto parent = At(0, 0);
    ParticleList out;
    shape->Emit(1, parent, out);
    EXPECT_EQ(out.size(), room);
    parent->age = 1;
    shape->Emit(1, parent, out);  // full: no more
    EXPECT_EQ(shape->Particles.size(), QXI_PtclSys_Geometry::kMaxParticles);
    EXPECT_EQ(out.size(), room);
  }
}

// Every maker counts what it makes against the tree's point budget, so that once the
// points standing and those made fill it, no maker makes more in that frame.
TEST(EmitShapesTest, EveryMakerStopsOnceTheTreesPointBudgetIsSpent) {
  RegisterGeometryClasses();
  auto emitter = [](auto shape) {
    OneEach(*shape);
    shape->Count.Set(0xFFFFFFFFu);
    return std::unique_ptr<QXI_PtclSys_Geometry>(shape.release());
  };
  auto swarm = std::make_unique<QXI_PSGeometry_Swarm>();
  swarm->Count.Set(3);
  auto group = std::make_unique<QXI_PSSource_Group>();
  group->Figure.SetRectFigure(60, 40);
  group->Rows.Set(2);
  group->Columns.Set(2);
  std::unique_ptr<QXI_PtclSys_Geometry> makers[] = {
      emitter(std::make_unique<QXI_PSGeomEmit_Point>()),
      emitter(std::make_unique<QXI_PSGeomEmit_Circular>()),
      emitter(std::make_unique<QXI_PSGeomEmit_Sector>()),
      emitter(std::make_unique<QXI_PSGeomEmit_Rect>()),
      emitter(std::make_unique<QXI_PSGeomEmit_Field>()),
      emitter(std::make_unique<QXI_PSGeomEmit_Stream>()),
      emitter(std::make_unique<QXI_PSGeomEmit_Line>()),
      emitter(std::make_unique<QXI_PSGeomEmit_Path>()),
      std::move(swarm),
      std::make_unique<QXI_PSGeometry_Point>(),
      std::make_unique<QXI_PSGeometry_Trace>(),
      std::move(group),
  };
  constexpr size_t kLimit = 10, kStanding = 3;
  for (size_t m = 0; m < std::size(makers); ++m) {
    SCOPED_TRACE(m);
    QXI_PtclSys_Geometry& maker = *makers[m];
    PointBudget budget(kLimit);
    PointBudget::Scope scope(budget, kStanding);
    ParticleList out;
    // Each parent 10 units on from the last, so a trail lays a point for each.
    for (int i = 0; i < 20; ++i) {
      auto parent = At(10.0f * static_cast<float>(i), 0);
      maker.EmitFrom(parent, out);
      maker.Emit(1, parent, out);
    }
    EXPECT_EQ(maker.Particles.size(), kLimit - kStanding);
    EXPECT_EQ(out.size(), kLimit - kStanding);
    EXPECT_EQ(PointBudget::Room(), 0u);
  }
}

TEST(EmitShapesTest, FigureShapesWithoutAFigureEmitNothing) {
  std::unique_ptr<QXI_PSGeometry_Emitter> shapes[] = {
      std::make_unique<QXI_PSGeomEmit_Point>(),
      std::make_unique<QXI_PSGeomEmit_Circular>(),
      std::make_unique<QXI_PSGeomEmit_Sector>(),
      std::make_unique<QXI_PSGeomEmit_Rect>(),
  };
  for (auto& shape : shapes) {
    shape->Figure.SetFigure(DS_SafePtr<QXI_VFigure>());
    ParticleList out;
    shape->Emit(1, At(0, 0), out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(shape->Particles.empty());
  }
}

}  // namespace
