/*
 * Tests the rectangle, sector, spiral and sphere shapes and behaviour shared by every shape. The
 * sampling tests call MirrorDraws with a seed and a count to get the values the shape is expected
 * to draw, then rebuild the expected point by hand. DrawsMadeSince checks how many values were
 * actually taken. Other tests use case tables for containment, ray casts to the edge and normals,
 * then check callback binding, deep cloning, and that sampling allocates nothing.
 */
#include "geometry/shapes/area_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/registration.h"
#include "geometry/shapes/curve_shapes.h"
#include "geometry/shapes/spiral.h"
#include "geometry/shapes/stripe.h"
#include "shape_fixtures.h"
#include "support/allocation_counter.h"

namespace {

using namespace shape_fixtures;

// The centre is not the origin and has z = 7. Any forgotten centre offset, on any axis, would
// shift results away from kCentre plus the case offset.
const D3DXVECTOR3 kCentre(1000, 500, 7);

// ---------------------------------------------------------------------------------------
// Rectangle (600 x 400 by default)

class RectTest : public ::testing::Test {
 protected:
  void SetUp() override { rect.centre.Set(kCentre); }
  QXI_VGeom2D_Rect rect;
};

TEST_F(RectTest, ContainsItsEdgesAndCorners) {
  struct Case {
    float dx, dy;
    bool inside;
  };
  // The half sizes are 300 and 200. Points exactly on an edge count as inside, and half a unit
  // beyond one does not.
  const Case cases[] = {{0, 0, true},       {300, 200, true},  {-300, -200, true},
                        {300, 0, true},     {0, -200, true},   {300.5f, 0, false},
                        {0, 200.5f, false}, {-301, 10, false}, {400, 300, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(rect.Contains(kCentre + D3DXVECTOR3(c.dx, c.dy, 0)), c.inside) << c.dx << ", " << c.dy;
  }
}

TEST_F(RectTest, CastsRaysToTheEdge) {
  struct Case {
    D3DXVECTOR3 from, direction, hit;
  };
  // A cast from inside returns where the ray leaves the rectangle, at the nearer edge. Along (1,
  // 1) the bottom edge is met at 200, before the right edge at 300.
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {300, 0, 0}},
      {{0, 0, 0}, {1, 1, 0}, {200, 200, 0}},  // the bottom edge comes first
      {{0, 0, 0}, {-1, -0.5f, 0}, {-300, -150, 0}},
      {{100, 50, 0}, {0, -1, 0}, {100, -200, 0}},
      {{-300, -200, 0}, {-1, -1, 0}, {-300, -200, 0}},  // from a corner, outwards
      {{20, 30, 0}, {0, 0, 0}, {20, 30, 0}},            // no direction: the point itself
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 hit;
    EXPECT_TRUE(rect.CastToEdge(kCentre + c.from, c.direction, hit));
    ExpectNear(hit, kCentre + c.hit);
  }
  D3DXVECTOR3 untouched(-1, -1, -1);
  // A start outside the rectangle returns false and must leave hit exactly as it was. The
  // tolerance of 0 enforces that.
  EXPECT_FALSE(rect.CastToEdge(kCentre + D3DXVECTOR3(400, 0, 0), D3DXVECTOR3(-1, 0, 0), untouched));
  ExpectNear(untouched, D3DXVECTOR3(-1, -1, -1), 0);
}

TEST_F(RectTest, NormalOfTheNearestEdge) {
  struct Case {
    float dx, dy;
    D3DXVECTOR3 normal;
  };
  // NormalAt picks the edge nearest the point. At the centre the horizontal edges (200 away) beat
  // the vertical ones (300 away), and the sign of d.y picks top or bottom. For (-280, -150) the
  // left edge is 20 away and the top 50, so the normal points left.
  const Case cases[] = {
      {0, 0, {0, 1, 0}},                                // horizontal edges are nearer, d.y is +0
      {0, -1, {0, -1, 0}},                              //
      {290, 0, {1, 0, 0}},                              // 10 from the right edge
      {-290, 0, {-1, 0, 0}},                            //
      {200, 100, {0, 1, 0}},                            // 100 from both: a tie goes to the horizontal edge
      {-250, -150, {0, -1, 0}}, {250, 190, {0, 1, 0}},  // 50 from the right, 10 from the bottom
      {-280, -150, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    ExpectNear(rect.NormalAt(kCentre + D3DXVECTOR3(c.dx, c.dy, 0)), c.normal, 0);
  }
}

TEST_F(RectTest, RandomPointIsPointAtWithTheDrawsSwapped) {
  const std::vector<float> draws = MirrorDraws(3, 2);
  D3DXVECTOR3 p;
  EXPECT_TRUE(rect.RandomPoint(p));
  // u (across) is the second draw, v (down) the first.
  ExpectNear(p, kCentre + D3DXVECTOR3(600 * (draws[1] - 0.5f), 400 * (draws[0] - 0.5f), 0));
  D3DXVECTOR3 corner;
  // u = 0 is the left edge and v = 1 is the edge at +y.
  rect.PointAt(0, 1, corner, nullptr);
  ExpectNear(corner, kCentre + D3DXVECTOR3(-300, 200, 0));
}

// ---------------------------------------------------------------------------------------
// Sector

TEST(SectorTest, RandomPointDrawsTheAngleThenTheRadius) {
  QXI_VGeom2D_Sector sector;
  sector.centre.Set(kCentre);
  sector.outerRadius.Set(100);
  sector.innerRadius.Set(50);
  sector.direction.Set(90);
  sector.spread.Set(60);
  const std::vector<float> draws = MirrorDraws(5, 2);
  D3DXVECTOR3 p;
  EXPECT_TRUE(sector.RandomPoint(p));
  // The start angle is the 90 degree direction plus half of the 60 degree spread. The first draw
  // then sweeps back across the full spread.
  const float a0 = 1.5707964f + 0.5235988f;
  const float phi = a0 - 1.0471976f * draws[0];
  const float k = 0.5f;
  // k is inner / outer = 0.5. A draw of 0 gives rho 50, on the inner rim; a draw of 1 gives 100,
  // on the outer rim. The square root spreads points evenly by area across the ring.
  const float rho = 100 * std::sqrt(draws[1] * (1 - k * k) + k * k);
  // The y axis is negated, so a growing angle turns up the screen.
  ExpectNear(p, kCentre + D3DXVECTOR3(std::cos(phi) * rho, -std::sin(phi) * rho, 0));

  // No outer radius: the centre, and no radius draw.
  sector.outerRadius.Set(0);
  MirrorDraws(5, 0);
  EXPECT_TRUE(sector.RandomPoint(p));
  ExpectNear(p, kCentre);
  // With no outer radius only the angle draw is taken, so exactly one value is consumed.
  EXPECT_EQ(DrawsMadeSince(5), 1);
}

TEST(SectorTest, FullDiscAndRingAreSampledInside) {
  // The default sector is the one named in the comment: radius 400, no hole, a full turn.
  QXI_VGeom2D_Sector sector;  // 400, 0, all round
  std::srand(11);
  for (int i = 0; i < 500; ++i) {
    D3DXVECTOR3 p;
    sector.RandomPoint(p);
    // The small slack above 400 allows for float rounding.
    EXPECT_LE(VectorLength(p), 400.01f);
  }
  // When the inner radius equals the outer, every sample must land on the rim.
  sector.innerRadius.Set(400);  // a circle
  for (int i = 0; i < 100; ++i) {
    D3DXVECTOR3 p;
    sector.RandomPoint(p);
    EXPECT_NEAR(VectorLength(p), 400, 1e-2f);
  }
}

TEST(SectorTest, PointAtRunsFromTheOuterRim) {
  QXI_VGeom2D_Sector sector;
  sector.outerRadius.Set(100);
  sector.innerRadius.Set(20);
  sector.spread.Set(90);
  D3DXVECTOR3 p;
  sector.PointAt(0, 0.5f, p, nullptr);
  // u = 0 is the outer rim, and v = 0.5 is the middle of the spread, which lies along the
  // direction (0 here).
  ExpectNear(p, D3DXVECTOR3(100, 0, 0));
  sector.PointAt(1, 0, p, nullptr);  // inner rim, at direction + spread / 2 (up on screen)
  ExpectNear(p, D3DXVECTOR3(20 * std::cos(0.7853982f), -20 * std::sin(0.7853982f), 0));
}

TEST(SectorTest, Normals) {
  QXI_VGeom2D_Sector sector;
  sector.centre.Set(kCentre);
  struct Case {
    unsigned outer, inner;
    D3DXVECTOR3 offset, normal;
  };
  // In a ring the normal points away from the nearer rim, toward the body of the ring. At -200 the
  // inner rim (100 away) is nearer than the outer (200 away), so the normal points back toward the
  // centre. At the centre itself the result falls back to (1, 0, 0).
  const Case cases[] = {
      {400, 0, {3, 4, 0}, {0.6f, 0.8f, 0}},  // no ring: always outwards
      {400, 0, {0, 0, 0}, {1, 0, 0}},        // the centre itself
      {400, 100, {0, 0, 0}, {1, 0, 0}},      // likewise in a ring
      {400, 100, {-200, 0, 0}, {1, 0, 0}},   // nearer the inner rim: inwards
      {400, 100, {0, 300, 0}, {0, 1, 0}},    // nearer the outer rim
      {100, 100, {0, 50, 0}, {0, 1, 0}},     // equal radii: outwards
  };
  for (const Case& c : cases) {
    sector.outerRadius.Set(c.outer);
    sector.innerRadius.Set(c.inner);
    ExpectNear(sector.NormalAt(kCentre + c.offset), c.normal);
  }
}

// ---------------------------------------------------------------------------------------
// Spiral

TEST(SpiralTest, PointAtFollowsTheArms) {
  QXI_VGeom2D_Spiral spiral;
  spiral.centre.Set(kCentre);
  spiral.radius.Set(100);
  spiral.arms.rotation.Set(10);
  spiral.arms.armWidth.Set(30);
  const float twoPi = 6.2831855f;
  struct Case {
    unsigned arms;
    int sense;
    float u, v;
  };
  const Case cases[] = {
      {1, 0, 0.5f, 0.0f}, {1, 0, 0.5f, 0.99f}, {3, 0, 0.25f, 0.5f}, {3, 1, 1.0f, 0.95f}, {4, 1, 0.7f, 0.3f}};
  for (const Case& c : cases) {
    spiral.arms.armCount.Set(c.arms);
    spiral.arms.turnSense.Set(c.sense);
    const float n = static_cast<float>(c.arms);
    // x = n * n * v; its whole part k selects the arm, and its fraction places the point across
    // the arm width. For 3 arms and v = 0.5, x = 4.5, so k = 4 and the point lies halfway across
    // the arm.
    const float x = n * n * c.v;
    const float k = std::floor(x);
    const float rho = 100 * c.u;
    // The sign s is -1 for sense 0 and +1 for sense 1. It flips the direction of the term that
    // grows with rho.
    const float s = 2.0f * c.sense - 1;
    const float phi = k * twoPi / n + 10 * 0.017453292f + (x - k) * 30 * 0.017453292f +
                      s * rho * twoPi * (100 * 6.2831855e-6f);
    D3DXVECTOR3 p;
    EXPECT_TRUE(spiral.PointAt(c.u, c.v, p, nullptr));
    ExpectNear(p, kCentre + D3DXVECTOR3(std::cos(phi) * rho, -std::sin(phi) * rho, 0));
  }
}

TEST(SpiralTest, RandomPointTakesTheRootOfTheFirstDraw) {
  QXI_VGeom2D_Spiral spiral;
  const std::vector<float> draws = MirrorDraws(23, 2);
  D3DXVECTOR3 p, expected;
  spiral.RandomPoint(p);
  // The sample must equal PointAt(sqrt(first draw), second draw) exactly. Taking the root spreads
  // points evenly by area.
  spiral.PointAt(std::sqrt(draws[0]), draws[1], expected, nullptr);
  ExpectNear(p, expected, 0);
}

TEST(SpiralTest, DegenerateSpiralsGiveNoNaN) {
  QXI_VGeom2D_Spiral spiral;
  spiral.centre.Set(kCentre);
  D3DXVECTOR3 p;
  spiral.arms.armCount.Set(0);  // no arms: no arm angle to divide out
  EXPECT_TRUE(spiral.PointAt(0.5f, 0.7f, p, nullptr));
  EXPECT_TRUE(IsFinite(p));
  spiral.arms.armCount.Set(0xFFFFFFFFu);  // N x N far beyond any integer
  EXPECT_TRUE(spiral.PointAt(0.5f, 0.7f, p, nullptr));
  EXPECT_TRUE(IsFinite(p));
}

TEST(SpiralTest, Normals) {
  QXI_VGeom2D_Spiral spiral;
  spiral.centre.Set(kCentre);
  // The centre itself.
  ExpectNear(spiral.NormalAt(kCentre), D3DXVECTOR3(1, 0, 0));
  // No twist: the limit -s d / |d|, so outwards for the default sense (s = -1).
  spiral.arms.twist.Set(0);
  // For d = (3, 4), |d| = 5, so the normalised outward direction is (0.6, 0.8).
  ExpectNear(spiral.NormalAt(kCentre + D3DXVECTOR3(3, 4, 0)), D3DXVECTOR3(0.6f, 0.8f, 0));
  spiral.arms.turnSense.Set(1);
  ExpectNear(spiral.NormalAt(kCentre + D3DXVECTOR3(3, 4, 0)), D3DXVECTOR3(-0.6f, -0.8f, 0));
  ExpectNear(spiral.NormalAt(kCentre), D3DXVECTOR3(1, 0, 0));
  // Twisted: the formula, normalised.
  spiral.arms.twist.Set(1000);
  // With twist set, c scales the radial part of the normal and keeps the sign that the default
  // sense gives.
  const float c = -1.0f / (1 * 6.2831855f * 1000 * 6.2831855e-6f);
  const D3DXVECTOR3 d(30, -40, 0);
  // For d = (30, -40), |d| = 50. The normal is the perpendicular (-d.y, d.x) plus c times the unit
  // radial d / 50, then normalised below.
  const D3DXVECTOR3 n(-d.y + c * d.x / 50, d.x + c * d.y / 50, 0);
  ExpectNear(spiral.NormalAt(kCentre + d), n / VectorLength(n));
}

// ---------------------------------------------------------------------------------------
// Sphere

TEST(SphereTest, RandomPointDrawsTheDistanceThenTheDirection) {
  QXI_VGeom2D_Sphere sphere;
  sphere.centre.Set(kCentre);
  const std::vector<float> draws = MirrorDraws(29, 3);
  D3DXVECTOR3 p;
  EXPECT_TRUE(sphere.RandomPoint(p));
  // Radius 200 times the first draw, taken linearly, unlike the square root used by the disc
  // shapes.
  const float rho = 200 * draws[0];
  // alpha covers a full turn and beta half a turn.
  const float alpha = draws[1] * 6.2831855f;
  const float beta = draws[2] * 3.1415927f;
  // (cos a, -sin a, 0) turned about y by b.
  const D3DXVECTOR3 direction(std::cos(alpha) * std::cos(beta), -std::sin(alpha),
                              -std::cos(alpha) * std::sin(beta));
  ExpectNear(p, kCentre + direction * rho);
  EXPECT_EQ(DrawsMadeSince(29), 3);
}

TEST(SphereTest, PointAtWritesNothingAndNormalsPointOut) {
  QXI_VGeom2D_Sphere sphere;
  sphere.centre.Set(kCentre);
  D3DXVECTOR3 p(-1, -2, -3);
  // PointAt reports success but writes nothing to p, which keeps its earlier value exactly.
  EXPECT_TRUE(sphere.PointAt(0.5f, 0.5f, p, nullptr));
  ExpectNear(p, D3DXVECTOR3(-1, -2, -3), 0);
  ExpectNear(sphere.NormalAt(kCentre + D3DXVECTOR3(0, 0, -5)), D3DXVECTOR3(0, 0, -1));
  // At the centre there is no direction to normalise, so the fallback (1, 0, 0) is expected.
  ExpectNear(sphere.NormalAt(kCentre), D3DXVECTOR3(1, 0, 0));
}

// ---------------------------------------------------------------------------------------
// Every shape

TEST(ShapeBaseTest, RandomDirectionIsOneDrawInThePlane) {
  QXI_VGeom2D_Rect rect;
  const std::vector<float> draws = MirrorDraws(31, 1);
  // One draw times a full turn, in the z = 0 plane, with y negated as elsewhere.
  const float a = draws[0] * 6.2831855f;
  ExpectNear(rect.RandomDirection(), D3DXVECTOR3(std::cos(a), -std::sin(a), 0));
}

struct Owner {
  void Changed() { ++calls; }
  int calls = 0;
};

// Each case sets several parameters but expects calls only for those the shape binds. The
// rectangle binds all three it sets, the sector binds the two radii but not its direction, the
// spiral binds its radius but not its arm count, and the sphere binds nothing.
TEST(ShapeBaseTest, AttachCallbacksBindsTheShapesOwnParameters) {
  struct Case {
    std::unique_ptr<QXI_VGeom2D> shape;
    std::function<void(QXI_VGeom2D&)> change;
    int calls;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<QXI_VGeom2D_Rect>(),
                   [](QXI_VGeom2D& s) {
                     auto& r = static_cast<QXI_VGeom2D_Rect&>(s);
                     r.centre.Set(D3DXVECTOR3(1, 0, 0));
                     r.width.Set(1);
                     r.height.Set(1);
                   },
                   3});
  cases.push_back({std::make_unique<QXI_VGeom2D_Sector>(),
                   [](QXI_VGeom2D& s) {
                     auto& r = static_cast<QXI_VGeom2D_Sector&>(s);
                     r.outerRadius.Set(1);
                     r.innerRadius.Set(1);
                     r.direction.Set(5);  // not bound
                   },
                   2});
  cases.push_back({std::make_unique<QXI_VGeom2D_Spiral>(),
                   [](QXI_VGeom2D& s) {
                     auto& r = static_cast<QXI_VGeom2D_Spiral&>(s);
                     r.radius.Set(1);
                     r.arms.armCount.Set(9);  // not bound
                   },
                   1});
  cases.push_back({std::make_unique<QXI_VGeom2D_Sphere>(),
                   [](QXI_VGeom2D& s) { static_cast<QXI_VGeom2D_Sphere&>(s).radius.Set(1); }, 0});
  for (Case& c : cases) {
    Owner owner;
    ParamBindings<Owner> bindings(&owner);
    // Changed is bound through the bindings, so each bound parameter's Set should raise calls by
    // one.
    c.shape->AttachCallbacks(bindings, &Owner::Changed);
    c.change(*c.shape);
    EXPECT_EQ(owner.calls, c.calls) << c.shape->GetTypeName();
  }
}

TEST(ShapeBaseTest, ClonesCopyTheParameters) {
  QXI_VGeom2D_Sector sector;
  sector.centre.Set(kCentre);
  sector.outerRadius.Set(77);
  sector.direction.Set(45);
  std::unique_ptr<QXI_VGeom2D> clone = sector.Clone();
  // dynamic_cast to a reference throws if Clone built the wrong type, which fails the test.
  auto& copy = dynamic_cast<QXI_VGeom2D_Sector&>(*clone);
  EXPECT_EQ(copy.outerRadius.Value(), 77u);
  EXPECT_FLOAT_EQ(copy.direction.Radians(), sector.direction.Radians());
  EXPECT_FLOAT_EQ(copy.spread.ScaledValue(), sector.spread.ScaledValue());
  // The clone keeps 77 after the source changes, so the two share no parameter storage.
  sector.outerRadius.Set(1);
  EXPECT_EQ(copy.outerRadius.Value(), 77u);
}

// Emitters sample shapes every frame.
TEST(ShapeBaseTest, SamplingAllocatesNothing) {
  RegisterGeometryClasses();
  std::vector<std::unique_ptr<QXI_VGeom2D>> shapes;
  shapes.push_back(std::make_unique<QXI_VGeom2D_Rect>());
  shapes.push_back(std::make_unique<QXI_VGeom2D_Sector>());
  shapes.push_back(std::make_unique<QXI_VGeom2D_Spiral>());
  shapes.push_back(std::make_unique<QXI_VGeom2D_Sphere>());
  auto line = std::make_unique<QXI_VGeom2D_Polyline>();
  line->SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 50, 0));
  shapes.push_back(std::move(line));
  auto bspline = std::make_unique<QXI_VGeom2D_BSpline>();
  bspline->SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 50, 0));
  shapes.push_back(std::move(bspline));
  auto stripe = std::make_unique<QXI_VGeom2D_Stripe>();
  stripe->curve.Value()->SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 50, 0));
  stripe->width.base.Set(20);
  shapes.push_back(std::move(stripe));

  // The counter starts after every shape is built, so only the sampling loop is counted.
  AllocationCounter counter;
  for (const auto& shape : shapes) {
    for (int i = 0; i < 100; ++i) {
      D3DXVECTOR3 p, d, hit;
      shape->RandomPoint(p);
      // PointAt also writes a direction into d, which CastToEdge then uses as the ray.
      shape->PointAt(0.3f, 0.6f, p, &d);
      shape->NormalAt(p);
      shape->RandomDirection();
      shape->GetCentre();
      shape->Contains(p);
      shape->CastToEdge(p, d, hit);
    }
  }
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
