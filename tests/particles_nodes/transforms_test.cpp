#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "node_fixtures.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "particles_nodes/transforms/orbit_transforms.h"
#include "particles_nodes/transforms/path_transforms.h"
#include "particles_nodes/transforms/shape_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265f;

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// (cos a, sin a, 0): on screen, y down, a turns clockwise from x.
D3DXVECTOR3 AtAngle(float radians) { return D3DXVECTOR3(std::cos(radians), std::sin(radians), 0); }

TEST(TransformsTest, MaxAgeEndsTheLifeAtExactlyOne) {
  struct Case {
    float lifetime;
    float dts[3];
    float fractions[3];
    bool alive[3];
  };
  const Case cases[] = {
      {2, {0, 0.5f, 5}, {0, 0.25f, 1}, {true, true, false}},
      {1, {0.5f, 0.5f, 0}, {0.5f, 1, 1}, {true, false, false}},
      // A lifetime that is not positive and finite: dt 0 changes nothing, the first
      // positive step ends the life.
      {0, {0, 0, 0.1f}, {0, 0, 1}, {true, true, false}},
      {-1, {0, 0.1f, 0}, {0, 1, 1}, {true, false, false}},
      {kNaN, {0, 0.1f, 0}, {0, 1, 1}, {true, false, false}},
      {kInf, {0, 0.1f, 0}, {0, 1, 1}, {true, false, false}},
  };
  for (const Case& c : cases) {
    PtclTr_MaxAge maxAge(c.lifetime);
    PtclSysParticle p;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(maxAge.Apply(c.dts[i], p), c.alive[i]) << c.lifetime << " step " << i;
      EXPECT_EQ(p.lifeFraction, c.fractions[i]) << c.lifetime << " step " << i;
    }
  }
}

TEST(TransformsTest, DieOnTimerEndsAtTheLimit) {
  PtclTr_DieOnTimer timer(1);
  PtclSysParticle p;
  p.age = 0.999f;
  EXPECT_TRUE(timer.Apply(0, p));
  p.age = 1;
  EXPECT_FALSE(timer.Apply(0, p));
}

TEST(TransformsTest, InheritanceAndKinematics) {
  DS_SafePtr<PtclSysParticle> parent(new PtclSysParticle(D3DXVECTOR3(1, 2, 3)));
  parent->lifeFraction = 0.4f;
  parent->colour = D3DXVECTOR3(9, 8, 7);
  PtclSysParticle p;
  p.parent = parent;
  PtclTr_InheritAge().Apply(0, p);
  EXPECT_EQ(p.lifeFraction, 0.4f);
  PtclTr_InheritVectorPrm(0).Apply(0, p);
  PtclTr_InheritVectorPrm(4).Apply(0, p);
  PtclTr_InheritVectorPrm(6).Apply(0, p);  // no such vector: nothing changes
  EXPECT_EQ(p.position, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(p.colour, D3DXVECTOR3(9, 8, 7));

  p.position = D3DXVECTOR3(0, 0, 0);
  p.velocity = D3DXVECTOR3(1, 0, 0);
  p.acceleration = D3DXVECTOR3(0, 2, 0);
  PtclTr_Kinematic().Apply(2, p);
  EXPECT_EQ(p.position, D3DXVECTOR3(2, 4, 0));
  EXPECT_EQ(p.velocity, D3DXVECTOR3(1, 4, 0));
}

TEST(TransformsTest, ValueTransformsScaleOneFloatBySeed) {
  PtclSysParticle p;
  p.Value(8) = 0;  // the alpha's seed
  PtclTr_PrmMultiplicator(2, 0.5f).Apply(0, p);
  EXPECT_EQ(p.alpha, 0.5f);

  UINTSclaleTo<float> owner(0.01f, 0, 300);
  PtclTr_FloatPrmMultip live(2, &owner);
  live.Apply(0, p);
  EXPECT_FLOAT_EQ(p.alpha, 1.5f);
  owner.Set(100);  // read live
  live.Apply(0, p);
  EXPECT_FLOAT_EQ(p.alpha, 1.5f);

  SpreadFloatParam spread;
  spread.base.Set(10);
  spread.spread.Set(25);
  p.alpha = 1;
  PtclTr_JitterCtrl(2, &spread).Apply(0, p);
  EXPECT_FLOAT_EQ(p.alpha, 7.5f);  // seed 0 gives the low end

  GraphSpreadParam graph;  // constant graph (none registered here: a graph of 1)
  graph.base.Set(4);
  p.alpha = 1;
  PtclTr_TimePrm(2, &graph).Apply(0, p);
  EXPECT_FLOAT_EQ(p.alpha, 4);
  // The graph is read at the life fraction, not the age.
  graph.graph.SetGraph(LineGraph({{0, 1}, {1, 0}}));
  p.lifeFraction = 0.25f;
  p.age = 0.75f;
  p.alpha = 1;
  PtclTr_TimePrm(2, &graph).Apply(0, p);
  EXPECT_FLOAT_EQ(p.alpha, 4 * 0.75f);
}

TEST(TransformsTest, HarmonicAddsAtReferenceZeroElseMultiplies) {
  ModeScaledParams wave;  // frequency 2.5, amplitude 0.5
  struct Case {
    float reference;
    float phase;
    float dt;
    float alpha;
  };
  const Case cases[] = {
      {0, 0, 0, 2 + 0.5f},                           // cos 0 = 1, added
      {0.5f, 0, 0, 2 * ((1 - 0.5f) * 0.5f + 0.5f)},  // multiplied
      {0, 0, 0.4f, 2 + std::cos(1.0f) * 0.5f},       // phase 2.5 x 0.4
      {2, 3.1415927f, 0, 2 * ((std::cos(3.1415927f) - 2) * 0.5f + 2)},
  };
  for (const Case& c : cases) {
    PtclSysParticle p;
    PtclTr_Harmonic harmonic(2, &wave, c.reference, c.phase);
    p.alpha = 2;
    harmonic.Apply(c.dt, p);
    EXPECT_FLOAT_EQ(p.alpha, c.alpha) << c.reference << " " << c.phase << " " << c.dt;
  }
}

TEST(TransformsTest, PerlinDrawsItsSeedAndStaysFinite) {
  ModeScaledParams wave;
  std::srand(3);
  const int r = std::rand() % 32767;
  std::srand(3);
  PtclTr_Perlin perlin(2, &wave, 0, 0);
  NoiseGenerator expected;
  expected.persistence = 0.5;
  expected.baseFrequency = 1;
  expected.octaves = 1;
  expected.offset = r * r + 2;
  PtclSysParticle p;
  for (int i = 0; i < 50; ++i) {
    p.alpha = 1;
    perlin.Apply(0.1f, p);
    const double n = NoiseGenerator::Sample2D(expected, 2.5 * 0.1 * (i + 1), 0) * 2;
    EXPECT_NEAR(p.alpha, 1 + n * 0.5, 1e-4) << i;
  }
}

TEST(TransformsTest, ColorPicksFromTheList) {
  struct Case {
    int mode;
    std::vector<unsigned long> colours;
    int source;
    float lifeFraction;
    D3DXVECTOR3 colour;
  };
  const Case cases[] = {
      {0, {0x0000FF, 0xFFFFFF}, 0, 0.7f, {255, 0, 0}},
      {2, {0x0000FF, 0x00FF00, 0xFF0000}, 0, 0.5f, {0, 255, 0}},
      {2, {0x0000FF, 0x00FF00, 0xFF0000}, 0, 0.4f, {0, 255, 0}},  // 3 x 0.4, truncated
      {2, {0x0000FF, 0x00FF00, 0xFF0000}, 0, 1, {0, 0, 255}},     // clamped to the last
      {2, {0x0000FF, 0x00FF00, 0xFF0000}, 1, 1, {255, 0, 0}},     // own random 0
      {1, {0xFFFFFF, 0x000000}, 0, 0.5f, {127.5f, 127.5f, 127.5f}},
      // A quarter of the way from (200, 0, 40) to (0, 100, 240), each channel apart.
      {1, {0x2800C8, 0xF06400}, 0, 0.25f, {150, 25, 90}},
      {1, {0x102030}, 0, 0.5f, {0x30, 0x20, 0x10}},  // a gradient of one entry
      {1, {}, 0, 0.5f, {255, 255, 255}},             // an empty list is white
      {2, {}, 0, 0.5f, {255, 255, 255}},
      {0, {}, 0, 0.5f, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    ColorListParams list;
    list.mode.Value() = c.mode;
    list.positionSource.Value() = c.source;
    list.colours.Value() = c.colours;
    PtclTr_Color colour(&list, 0);
    PtclSysParticle p;
    p.lifeFraction = c.lifeFraction;
    EXPECT_TRUE(colour.Apply(0, p));
    EXPECT_EQ(p.colour, c.colour) << c.mode << " " << c.colours.size() << " " << c.lifeFraction;
  }
}

TEST(TransformsTest, AtlasAnimationStepsOneCellPerCall) {
  UINTSclaleTo<float> rate(1, 0, 10);  // frame time 0.1 s, far shorter than the steps
  for (const int loop : {0, 1, 2}) {   // only 1 loops
    MediaParamT<int> loopSetting(loop);
    PtclTr_TexAtlasAnimation atlas(2, 2, &rate, &loopSetting);
    PtclSysParticle p;
    const float cells[][2] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
      const bool alive = atlas.Apply(1, p);
      EXPECT_EQ(alive, i < 3 || loop == 1) << i;
      EXPECT_EQ(p.cells[4], cells[i][0]) << i;
      EXPECT_EQ(p.cells[6], cells[i][1]) << i;
    }
  }
  // A step must pass the frame time, not only reach it.
  UINTSclaleTo<float> quarter(1, 0, 4);
  MediaParamT<int> looping(1);
  PtclTr_TexAtlasAnimation exact(2, 2, &quarter, &looping);
  PtclSysParticle q;
  exact.Apply(0.25f, q);
  EXPECT_EQ(q.cells[4], 0);
  exact.Apply(0.25f, q);
  EXPECT_EQ(q.cells[4], 1);

  UINTSclaleTo<float> stopped(1, 0, 0);
  MediaParamT<int> loopSetting(1);
  PtclTr_TexAtlasAnimation still(2, 2, &stopped, &loopSetting);
  PtclSysParticle p;
  EXPECT_TRUE(still.Apply(1, p));
  EXPECT_EQ(p.cells[4], 0);
}

TEST(TransformsTest, OrbitsAboutTheCentre) {
  SpreadFloatParam speed;
  speed.base.Set(90);
  MediaParamT<int> setting(0);
  PtclSysParticle p(D3DXVECTOR3(11, 0, 0));
  PtclTr_Circular(1, -1, D3DXVECTOR3(10, 0, 0), &speed, &setting).Apply(1, p);
  // 90 degrees about z, y down on screen.
  EXPECT_NEAR(p.position.x, 10, 1e-5);
  EXPECT_NEAR(p.position.y, 1, 1e-5);
  EXPECT_NEAR(p.velocity.x, -1, 1e-5);
  EXPECT_NEAR(p.velocity.y, 0, 1e-5);

  setting.Value() = 2;  // the particle's own sign
  PtclSysParticle q(D3DXVECTOR3(11, 0, 0));
  PtclTr_Circular(1, -1, D3DXVECTOR3(10, 0, 0), &speed, &setting).Apply(1, q);
  EXPECT_NEAR(q.position.y, -1, 1e-5);

  setting.Value() = 1;  // inwards
  speed.base.Set(2);
  PtclSysParticle r(D3DXVECTOR3(13, 4, 0));
  PtclTr_Radial(1, D3DXVECTOR3(10, 0, 0), &speed, &setting).Apply(0.5f, r);
  EXPECT_NEAR(r.position.x, 12.4f, 1e-5);
  EXPECT_NEAR(r.position.y, 3.2f, 1e-5);
  PtclSysParticle centred(D3DXVECTOR3(10, 0, 0));
  PtclTr_Radial(1, D3DXVECTOR3(10, 0, 0), &speed, &setting).Apply(0.5f, centred);
  EXPECT_EQ(centred.position, D3DXVECTOR3(10, 0, 0));
}

TEST(TransformsTest, SpiralWithoutShapeTurnsAboutPositionAndOffset) {
  SpiralMotionParams spiral;  // 100 degrees per second
  spiral.position = D3DXVECTOR3(1, 0, 0);
  spiral.radialSpeed.base.Set(10);
  QXI_SmartGeom<QXI_VGeom2D> noShape;
  const D3DXVECTOR3 offset(1, 0, 0);
  PtclTr_Spiral turn(1, 1, &spiral, &noShape, &offset);

  // On the centre: a random radial direction, one draw.
  PtclSysParticle p(D3DXVECTOR3(2, 0, 0));
  std::srand(7);
  const float angle = -(std::rand() / 32767.0f * 360) * 3.1415927f / 180;
  std::srand(7);
  turn.Apply(0, p);
  EXPECT_NEAR(p.velocity.x, 10 * std::cos(angle), 1e-4);
  EXPECT_NEAR(p.velocity.y, 10 * std::sin(angle), 1e-4);

  // Off the centre: radial speed out, tangential speed L x omega.
  PtclSysParticle q(D3DXVECTOR3(4, 0, 0));
  turn.Apply(0, q);
  EXPECT_NEAR(q.velocity.x, 10, 1e-4);
  EXPECT_NEAR(q.velocity.y, 2 * 100 * 0.017453292f, 1e-4);

  // The position turns about the centre: 100 degrees per second for 0.9 s, a quarter
  // turn, clockwise on screen; the tangential speed is L x omega.
  PtclSysParticle t(D3DXVECTOR3(4, 0, 0));
  turn.Apply(0.9f, t);
  ExpectNear(t.position, D3DXVECTOR3(2, 2, 0), 1e-4f);
  ExpectNear(t.velocity, D3DXVECTOR3(-2 * 100 * 0.017453292f, 10, 0), 1e-3f);

  // A shape moves the centre by its own.
  RegisterGeometryClasses();
  QXI_SmartGeom<QXI_VGeom2D> shape;
  auto rect = QXI_VGeom2D::CreateByName("QXI_VGeom2D_Rect");
  const D3DXVECTOR3 shapeCentre = rect->GetCentre();
  shape.SetNew(rect.release());
  PtclTr_Spiral shaped(1, 1, &spiral, &shape, &offset);
  PtclSysParticle s(D3DXVECTOR3(2, 0, 0) + shapeCentre + D3DXVECTOR3(2, 0, 0));
  shaped.Apply(0, s);
  EXPECT_NEAR(s.velocity.x, 10, 1e-4);
}

TEST(TransformsTest, StandardSpinAndOrientation) {
  SpinParams spin;
  spin.startAngle.base.Set(90);
  spin.spinMode.Value() = 2;
  spin.spinDirection.Value() = 1;
  PtclTr_StandardSpin standard(&spin, 0, 1, 1);
  PtclSysParticle p;
  standard.Apply(2, p);  // -90 degrees, then -2.5 x 2 radians
  D3DXMATRIX expected;
  D3DXMatrixRotationZ(&expected, -3.1415927f / 2 - 5);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.rotation[i], expected[i], 1e-5) << i;
  standard.Apply(1, p);  // the spin adds up
  D3DXMatrixRotationZ(&expected, -3.1415927f / 2 - 7.5f);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.rotation[i], expected[i], 1e-5) << i;

  OrientationParams orientation;
  orientation.baseAngle.Set(90);
  PtclTr_Orientation turn(&orientation);
  turn.Apply(1, p);
  D3DXMatrixRotationZ(&expected, -orientation.baseAngle.Radians());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.rotation[i], expected[i], 1e-6) << i;
  orientation.spinSpeed.Set(100);
  orientation.reverse.Value() = 1;
  turn.Apply(1, p);
  D3DXMatrixRotationZ(&expected, -0.69813174f - orientation.baseAngle.Radians());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.rotation[i], expected[i], 1e-5) << i;
  // A spin speed of 0 brings the turn back to the base angle, and a new spin starts there.
  orientation.spinSpeed.Set(0);
  turn.Apply(1, p);
  orientation.spinSpeed.Set(100);
  turn.Apply(1, p);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.rotation[i], expected[i], 1e-5) << i;
}

TEST(TransformsTest, StandardSpinAlignedToTheMotionTurnsWithTheParent) {
  SpinParams spin;
  spin.startAngle.base.Set(30);
  spin.startAngle.spread.Set(20);  // a plain range of 20 degrees
  spin.spinMode.Value() = 1;
  spin.spinSpeed.base.Set(1000);  // not spinning: mode 1 aligns only
  PtclTr_StandardSpin standard(&spin, -0.5f, 1, 1);
  PtclSysParticle p;
  p.velocity = D3DXVECTOR3(100, 0, 0);  // the unit direction counts, not the velocity
  p.direction = D3DXVECTOR3(0.6f, 0.8f, 0);
  standard.Apply(0.5f, p);
  // -(20 x -0.5 + 30) = -20 degrees, then the direction's own angle.
  const float angle = std::atan2(0.8f, 0.6f) - 20 * kPi / 180;
  ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(1, 0, 0)), AtAngle(angle));
  ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(0, 1, 0)), AtAngle(angle + kPi / 2));

  DS_SafePtr<PtclSysParticle> parent(new PtclSysParticle());
  D3DXMatrixRotationZ(&parent->rotation, 0.25f);
  p.parent = parent;
  standard.Apply(0.5f, p);
  ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(1, 0, 0)), AtAngle(angle + 0.25f));
}

TEST(TransformsTest, PathTrackerOnThreeSegmentsCountsThePassedOnes) {
  RegisterGeometryClasses();
  // Segments of 30, 40 and 50 units: 120 in all.
  auto path = MakePolyline({{0, 0, 0}, {30, 0, 0}, {30, 40, 0}, {80, 40, 0}});
  SpreadFloatParam speed;
  speed.base.Set(10);
  PtclTr_PathTracker tracker(path->Curve().CreateTracker(), &speed, 1);
  struct Step {
    float dt;
    D3DXVECTOR3 position;
    float travelled;
    bool alive;
  };
  const Step steps[] = {
      {2, {20, 0, 0}, 20, true},
      {3, {30, 20, 0}, 50, true},  // 20 into the second segment
      {3, {40, 40, 0}, 80, true},  // 10 into the third
      {5, {80, 40, 0}, 120, false},
  };
  PtclSysParticle p;
  for (const Step& s : steps) {
    EXPECT_EQ(tracker.Apply(s.dt, p), s.alive) << s.travelled;
    ExpectNear(p.position, s.position, 1e-3f);
    EXPECT_NEAR(p.lifeFraction, s.travelled / 120, 1e-5) << s.travelled;
    EXPECT_NEAR(VectorLength(p.direction), 1, 1e-5) << s.travelled;
    EXPECT_EQ(p.velocity, p.direction);
  }
}

// A track's blocks on a 100-unit line along x: 50 units per second, ping-pong.
struct LineTrack {
  LineTrack() { curve.Set(MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0))); }
  // Runs a new follower of kind F on `p` through the steps.
  template <class F>
  void Run(PtclSysParticle& p, std::initializer_list<float> steps) {
    F follower(&curve, &motion, &timing);
    for (const float dt : steps) follower.Apply(dt, p);
  }
  QXI_SmartGeom<QXI_VGeom2D_Curve> curve;
  TrackPerspectiveParams motion;
  TrackTimingParams timing;
};

// Every stored switch counts any value but 0 as on: a stored 0x40000001 acts as 1.
TEST(TransformsTest, StoredSwitchesReadAnyNonZeroValueAsOn) {
  RegisterGeometryClasses();
  struct Row {
    const char* name;
    std::function<D3DXVECTOR3(int)> run;  // the outcome with the switch at the value
  };
  const Row rows[] = {
      {"orientation reverse",
       [](int value) {
         OrientationParams orientation;
         orientation.spinSpeed.Set(100);
         orientation.reverse.Value() = value;
         PtclTr_Orientation turn(&orientation);
         PtclSysParticle p;
         turn.Apply(1, p);
         return AxisImage(p.rotation, D3DXVECTOR3(1, 0, 0));
       }},
      {"spiral inward",
       [](int value) {
         SpiralMotionParams spiral;
         spiral.angularSpeed.base.Set(0);
         spiral.radialSpeed.base.Set(10);
         spiral.inward.Value() = value;
         QXI_SmartGeom<QXI_VGeom2D> noShape;
         const D3DXVECTOR3 offset(0, 0, 0);
         PtclSysParticle p(D3DXVECTOR3(3, 4, 0));
         PtclTr_Spiral(1, 1, &spiral, &noShape, &offset).Apply(0.1f, p);
         return p.velocity;
       }},
      {"radial setting",
       [](int value) {
         SpreadFloatParam speed;
         speed.base.Set(10);
         MediaParamT<int> setting(value);
         PtclSysParticle p(D3DXVECTOR3(3, 4, 0));
         PtclTr_Radial(1, D3DXVECTOR3(0, 0, 0), &speed, &setting).Apply(0.1f, p);
         return p.position;
       }},
      {"perspective reverse",
       [](int value) {
         LineTrack t;
         t.motion.reverse.Value() = value;
         PtclSysParticle p;
         t.Run<PtclTr_PerspectivePath>(p, {0, 0.5f});
         return D3DXVECTOR3(p.position.x, p.size, 0);
       }},
      {"ping-pong",
       [](int value) {
         LineTrack t;
         t.motion.pingPong.Value() = value;
         PtclSysParticle p;
         // 137.5 units: 62.5 on the way back, or 37.5 into the second lap.
         t.Run<PtclTr_FollowCurve>(p, {0, 2.5f, 0.25f});
         return p.position;
       }},
      {"hide at start and at end",
       [](int value) {
         LineTrack t;
         t.timing.startPause.Set(100);
         t.timing.endPause.Set(100);
         t.timing.hideAtStart.Value() = value;
         t.timing.hideAtEnd.Value() = value;
         PtclTr_FollowCurve follower(&t.curve, &t.motion, &t.timing);
         PtclSysParticle p;
         follower.Apply(0.5f, p);
         const float atStart = p.alpha;
         p.alpha = 1;
         follower.Apply(3, p);  // into the end wait
         return D3DXVECTOR3(atStart, p.alpha, 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const D3DXVECTOR3 on = row.run(1);
    ExpectNear(row.run(0x40000001), on);
    EXPECT_GT(VectorLength(row.run(0) - on), 1e-3f);
  }
}

TEST(TransformsTest, PathTrackerGivesUnitDirectionsAndPassedShare) {
  RegisterGeometryClasses();
  auto line = MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 40, 0));
  SpreadFloatParam speed;
  speed.base.Set(10);
  PtclTr_PathTracker tracker(line->Curve().CreateTracker(), &speed, 1);
  PtclSysParticle p;
  EXPECT_TRUE(tracker.Apply(1, p));
  EXPECT_NEAR(p.position.y, 10, 1e-4);
  EXPECT_NEAR(VectorLength(p.direction), 1, 1e-6);
  EXPECT_EQ(p.velocity, p.direction);
  EXPECT_NEAR(p.lifeFraction, 0.25f, 1e-5);
  EXPECT_FALSE(tracker.Apply(5, p));  // past the end
  EXPECT_NEAR(p.lifeFraction, 1, 1e-5);

  auto point = MakeLine(D3DXVECTOR3(3, 3, 0), D3DXVECTOR3(3, 3, 0));
  PtclTr_PathTracker still(point->Curve().CreateTracker(), &speed, 1);
  still.Apply(1, p);
  EXPECT_TRUE(std::isfinite(p.lifeFraction));
  EXPECT_NEAR(VectorLength(p.direction), 1, 1e-6);
}

// ---- curve followers

class FollowCurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGeometryClasses();
    curve.Set(MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 0, 0)));
  }
  QXI_SmartGeom<QXI_VGeom2D_Curve> curve;
  TrackPerspectiveParams motion;  // 50 units per second, ping-pong
  TrackTimingParams timing;
};

TEST_F(FollowCurveTest, PingPongRunsForthAndBackWaitingAtEachEnd) {
  PtclTr_FollowCurve follower(&curve, &motion, &timing);
  PtclSysParticle p;
  follower.Apply(0, p);  // waits before the first lap
  const float xs[] = {25, 50, 75, 75, 75, 50, 25, 25, 25, 50};
  for (float x : xs) {
    follower.Apply(0.5f, p);
    EXPECT_NEAR(p.position.x, x, 1e-3);
  }
}

TEST_F(FollowCurveTest, PingPongWaitsTheEndPauseAtTheFarEndAndTheStartPauseAtTheStart) {
  timing.startPause.Set(100);  // 1 s
  timing.endPause.Set(50);     // 0.5 s
  PtclTr_FollowCurve follower(&curve, &motion, &timing);
  PtclSysParticle p;
  struct Step {
    float dt, x;
  };
  const Step steps[] = {
      {0, 0},         {1.5f, 25},                    // 0.5 s of motion after the start pause
      {1.5f, 25},                                    // the lap ends at 100: the end wait starts
      {0.75f, 87.5f},                                // 0.25 s back after the end pause
      {1.5f, 12.5f},  {0.5f, 12.5f}, {0.5f, 12.5f},  // back at the start, waiting 1 s
      {0.75f, 25},
  };
  for (const Step& s : steps) {
    follower.Apply(s.dt, p);
    EXPECT_NEAR(p.position.x, s.x, 1e-3);
  }
}

TEST_F(FollowCurveTest, WithoutPingPongRestartsEachLap) {
  motion.pingPong.Value() = 0;
  timing.startPause.Set(100);  // 1 s
  timing.hideAtStart.Value() = 1;
  PtclTr_FollowCurve follower(&curve, &motion, &timing);
  PtclSysParticle p;
  struct Step {
    float dt, x, alpha;
  };
  // The lap ends at 125 units travelled; the wait does not take back the 25 beyond it.
  const Step steps[] = {{0.5f, 0, 0}, {1, 25, 1}, {1, 75, 1}, {1, 75, 1}, {0.5f, 75, 0}, {1, 50, 1}};
  for (const Step& s : steps) {
    p.alpha = 1;
    follower.Apply(s.dt, p);
    EXPECT_NEAR(p.position.x, s.x, 1e-3);
    EXPECT_EQ(p.alpha, s.alpha);
  }
}

TEST_F(FollowCurveTest, Easing) {
  motion.pingPong.Value() = 0;
  const float expected[] = {0.25f, 0.14644661f, 0.0625f, 0.15625f, 0.103515625f, 0.25f};
  for (int mode = 0; mode <= 5; ++mode) {
    motion.easing.Value() = mode;
    PtclTr_FollowCurve follower(&curve, &motion, &timing);
    PtclSysParticle p;
    follower.Apply(0, p);
    follower.Apply(0.5f, p);  // t = 0.25
    EXPECT_NEAR(p.position.x, 100 * expected[mode], 1e-3) << mode;
  }
  motion.easing.Value() = 3;
  PtclTr_FollowCurve follower(&curve, &motion, &timing);
  PtclSysParticle p;
  follower.Apply(0, p);
  follower.Apply(1, p);  // t = 0.5
  EXPECT_NEAR(p.position.x, 50, 1e-3);
}

TEST_F(FollowCurveTest, OrientationModes) {
  struct Case {
    int mode;
    float dt;  // 0.5 forwards; 2.5 reversed (ping-pong) on its way back
    float m11, m22;
  };
  const Case cases[] = {
      {0, 0.5f, 1, 1},  {1, 0.5f, 1, 1}, {1, 2.5f, -1, 1}, {2, 0.5f, 1, 1},
      {2, 2.5f, -1, 1}, {3, 0.5f, 1, 1}, {3, 2.5f, 1, 1},
  };
  for (const Case& c : cases) {
    motion.orientation.Value() = c.mode;
    PtclTr_FollowCurve follower(&curve, &motion, &timing);
    PtclSysParticle p;
    follower.Apply(0, p);
    follower.Apply(c.dt, p);
    if (c.dt > 1) {
      follower.Apply(0, p);  // the end wait of pause 0 passes
      follower.Apply(0.5f, p);
    }
    EXPECT_NEAR(p.rotation._11, c.m11, 1e-5) << c.mode << " " << c.dt;
    EXPECT_NEAR(p.rotation._22, c.m22, 1e-5) << c.mode << " " << c.dt;
  }
}

// On a diagonal the turn and the mirrors differ in their order and in the axis they read.
TEST_F(FollowCurveTest, OrientationModesOnADiagonal) {
  curve.Set(MakeLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(60, -80, 0)));  // up and right
  const D3DXVECTOR3 tangent(0.6f, -0.8f, 0), across(0.8f, 0.6f, 0);    // x and y turned
  struct Case {
    int mode;
    bool back;  // on the way back (ping-pong), at distance 50; else forwards at 25
    D3DXVECTOR3 x, y;
  };
  const Case cases[] = {
      {0, false, {1, 0, 0}, {0, 1, 0}}, {1, false, tangent, across},
      {1, true, -tangent, across},  // faces its motion, upright: mirrored, not turned over
      {2, false, {1, 0, 0}, {0, 1, 0}}, {2, true, {-1, 0, 0}, {0, 1, 0}},  // moving left
      {3, false, {1, 0, 0}, {0, 1, 0}}, {3, true, {1, 0, 0}, {0, -1, 0}},  // moving down the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << (c.back ? " back" : " forth"));
    motion.orientation.Value() = c.mode;
    PtclTr_FollowCurve follower(&curve, &motion, &timing);
    PtclSysParticle p;
    follower.Apply(0, p);
    if (c.back) follower.Apply(2.5f, p);  // the lap ends at 100: the end wait of pause 0
    D3DXMatrixIdentity(&p.rotation);      // as the particle's update resets it
    follower.Apply(0.5f, p);
    ExpectNear(p.position, tangent * (c.back ? 50.0f : 25.0f), 1e-3f);
    ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(1, 0, 0)), c.x);
    ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(0, 1, 0)), c.y);
  }
}

TEST_F(FollowCurveTest, WaitsForItsFirstLapAtTheStartOfTheCurve) {
  curve.Set(MakeLine(D3DXVECTOR3(10, 20, 0), D3DXVECTOR3(70, -60, 0)));
  timing.startPause.Set(100);  // 1 s
  motion.orientation.Value() = 1;
  for (const int kind : {0, 1, 2}) {  // plain, in perspective, in perspective reversed
    SCOPED_TRACE(kind);
    motion.reverse.Value() = kind == 2;
    std::unique_ptr<PtclTr_FollowCurve> follower;
    if (kind == 0) {
      follower = std::make_unique<PtclTr_FollowCurve>(&curve, &motion, &timing);
    } else {
      follower = std::make_unique<PtclTr_PerspectivePath>(&curve, &motion, &timing);
    }
    PtclSysParticle p(D3DXVECTOR3(7, 7, 0));
    for (const float dt : {0.0f, 0.5f, 0.4f}) {
      D3DXMatrixIdentity(&p.rotation);
      follower->Apply(dt, p);
      ExpectNear(p.position, D3DXVECTOR3(10, 20, 0), 1e-3f);
      ExpectNear(AxisImage(p.rotation, D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(0.6f, -0.8f, 0));
    }
    follower->Apply(0.2f, p);  // moving since 0.1 s
    EXPECT_GT(p.position.x, 10.1f);
  }
}

TEST_F(FollowCurveTest, DegenerateCurvesKeepTheParticleStill) {
  PtclSysParticle p(D3DXVECTOR3(7, 7, 0));
  QXI_SmartGeom<QXI_VGeom2D_Curve> none;
  PtclTr_FollowCurve withoutCurve(&none, &motion, &timing);
  for (int i = 0; i < 3; ++i) withoutCurve.Apply(0.5f, p);
  EXPECT_EQ(p.position, D3DXVECTOR3(7, 7, 0));
  EXPECT_EQ(p.lifeFraction, 0);

  QXI_SmartGeom<QXI_VGeom2D_Curve> point;
  point.Set(MakeLine(D3DXVECTOR3(5, 5, 0), D3DXVECTOR3(5, 5, 0)));
  PtclTr_FollowCurve onPoint(&point, &motion, &timing);
  for (int i = 0; i < 3; ++i) onPoint.Apply(0.5f, p);
  EXPECT_EQ(p.position, D3DXVECTOR3(5, 5, 0));
  EXPECT_EQ(p.lifeFraction, 0);

  PtclSysParticle q(D3DXVECTOR3(7, 7, 0));
  PtclTr_PerspectivePath inPerspective(&point, &motion, &timing);
  for (int i = 0; i < 3; ++i) inPerspective.Apply(0.5f, q);
  EXPECT_EQ(q.position, D3DXVECTOR3(5, 5, 0));
  EXPECT_EQ(q.size, 1);
}

TEST_F(FollowCurveTest, PerspectiveSizeAndDistance) {
  struct Case {
    unsigned depth;  // tenths
    int reverse;
    float size, x;
  };
  const float k = 1 / 5.0f;
  const Case cases[] = {
      {50, 0, k / (0.5f + k), 0.5f * (100 / 5.0f + 100) / (0.5f + k)},
      {50, 1, k / (0.5f + k), 100 - 0.5f * (100 / 5.0f + 100) / (0.5f + k)},
      {0, 0, 1, 50},  // no perspective
  };
  for (const Case& c : cases) {
    motion.depth.Set(c.depth);
    motion.reverse.Value() = c.reverse;
    motion.fixedPosition.Value() = 1;
    motion.fixedPhase.Set(50);
    PtclTr_PerspectivePath follower(&curve, &motion, &timing);
    PtclSysParticle p;
    follower.Apply(0, p);
    follower.Apply(0.1f, p);
    EXPECT_FLOAT_EQ(p.size, c.size) << c.depth;
    EXPECT_NEAR(p.position.x, c.x, 1e-3) << c.depth;
  }
  // The moving phase runs on a 100-unit lap whatever the curve: 50 units per second.
  motion.depth.Set(50);
  motion.reverse.Value() = 0;
  motion.fixedPosition.Value() = 0;
  PtclTr_PerspectivePath moving(&curve, &motion, &timing);
  PtclSysParticle p;
  moving.Apply(0, p);
  moving.Apply(1, p);  // phase 0.5
  EXPECT_FLOAT_EQ(p.size, k / (0.5f + k));
}

// ---- shapes

TEST(ShapeTransformsTest, WithoutShapeNothingSteersOrReenters) {
  SwarmParams swarm;
  FlowParams flow;
  QXI_SmartGeom<QXI_VGeom2D> none;
  PtclTr_RandomFly fly(&none, &swarm);
  PtclTr_Flow stream(&none, &flow, 1, 0.5f);
  PtclSysParticle a, b;
  for (int i = 0; i < 100; ++i) {
    fly.Apply(0.05f, a);
    stream.Apply(0.05f, b);
  }
  EXPECT_TRUE(std::isfinite(a.position.x) && std::isfinite(a.position.y));
  EXPECT_NEAR(b.position.x, 500, 1e-2);  // 100 units per second along x, never re-entered
  EXPECT_NEAR(b.position.y, 0, 1e-4);
}

TEST(ShapeTransformsTest, RandomFlyDrawsLengthThenAngle) {
  SwarmParams swarm;
  QXI_SmartGeom<QXI_VGeom2D> none;
  PtclSysParticle p;
  std::srand(21);
  const float length = 75 + 25 * (std::rand() / 32767.0f);
  const float angle = -(std::rand() / 32767.0f * 360) * 3.1415927f / 180;
  std::srand(21);
  PtclTr_RandomFly fly(&none, &swarm);
  fly.Apply(0, p);
  EXPECT_NEAR(p.velocity.x, length * std::cos(angle), 1e-3);
  EXPECT_NEAR(p.velocity.y, length * std::sin(angle), 1e-3);
}

TEST(ShapeTransformsTest, RandomFlyScalesItsStepAndTheVerticalPart) {
  SwarmParams swarm;             // speed 2.0
  swarm.verticalFactor.Set(50);  // 0.5
  QXI_SmartGeom<QXI_VGeom2D> none;
  std::srand(21);
  const float length = 75 + 25 * (std::rand() / 32767.0f);
  const float angle = -(std::rand() / 32767.0f * 360) * kPi / 180;
  std::srand(21);
  PtclTr_RandomFly fly(&none, &swarm);
  PtclSysParticle p(D3DXVECTOR3(5, 5, 0));
  fly.Apply(0.1f, p);  // before the first change time (at least 0.45 s)
  const D3DXVECTOR3 v = AtAngle(angle) * length;
  ExpectNear(p.position, D3DXVECTOR3(5 + v.x * 0.1f * 2, 5 + v.y * 0.1f * 2 * 0.5f, 0), 1e-3f);
  ExpectNear(p.velocity, v, 1e-3f);
  ExpectNear(p.direction, v / length);
}

// Outside its shape the fly turns back towards the centre over the turn time: this step
// moves at its own velocity plus half the acceleration, and the velocity it shows is the
// one it had at the start of the step.
TEST(ShapeTransformsTest, RandomFlyOutsideTheShapeSteersToTheCentre) {
  RegisterGeometryClasses();
  auto* rect = new QXI_VGeom2D_Rect();
  rect->centre.Set(D3DXVECTOR3(100, 100, 0));
  rect->width.Set(50);
  rect->height.Set(50);
  QXI_SmartGeom<QXI_VGeom2D> shape;
  shape.Set(DS_SafePtr<QXI_VGeom2D>(rect));
  SwarmParams swarm;  // speed 2, turn time 0.42 s
  std::srand(5);
  const float length = 75 + 25 * (std::rand() / 32767.0f);
  const D3DXVECTOR3 v = AtAngle(-(std::rand() / 32767.0f * 360) * kPi / 180) * length;
  std::srand(5);
  PtclTr_RandomFly fly(&shape, &swarm);
  PtclSysParticle p(D3DXVECTOR3(300, 100, 0));
  fly.Apply(0.1f, p);
  const D3DXVECTOR3 a = (D3DXVECTOR3(-100, 0, 0) - v) / 0.42f;
  ExpectNear(p.position, D3DXVECTOR3(300, 100, 0) + (v * 0.1f + a * 0.005f) * 2, 1e-3f);
  ExpectNear(p.velocity, v, 1e-3f);
  ExpectNear(p.direction, NormaliseOrZero(v + a * 0.1f));
}

TEST(ShapeTransformsTest, FlowTurnsByItsDirectionAndSway) {
  FlowParams flow;  // 100 units per second
  flow.direction.Set(90);
  flow.sway.Set(50);
  QXI_SmartGeom<QXI_VGeom2D> none;
  // Sway (0.75 - 0.5) x 2 pi x 0.5 = 45 degrees on top of 90: 135 degrees anticlockwise
  // on screen, up and to the left.
  PtclTr_Flow stream(&none, &flow, 1, 0.75f);
  PtclSysParticle p(D3DXVECTOR3(1, 2, 0));
  stream.Apply(0.1f, p);
  const D3DXVECTOR3 up_left(-std::sqrt(0.5f), -std::sqrt(0.5f), 0);
  ExpectNear(p.velocity, up_left * 100, 1e-3f);
  ExpectNear(p.position, D3DXVECTOR3(1, 2, 0) + up_left * 10, 1e-3f);
}

TEST(ShapeTransformsTest, FlowReentersUpstreamAndFlyIsSteeredBack) {
  RegisterGeometryClasses();
  QXI_SmartGeom<QXI_VGeom2D> shape;
  auto rect = QXI_VGeom2D::CreateByName("QXI_VGeom2D_Rect");
  D3DXVECTOR3 low, high;
  ASSERT_TRUE(rect->PointAt(0, 0, low, nullptr) && rect->PointAt(1, 1, high, nullptr));
  shape.SetNew(rect.release());
  const D3DXVECTOR3 centre = shape.Value()->GetCentre();

  FlowParams flow;
  PtclTr_Flow stream(&shape, &flow, 1, 0.5f);
  PtclSysParticle p(D3DXVECTOR3(high.x - 1, centre.y, 0));
  stream.Apply(1, p);  // 100 units right: out, then back on the left edge
  EXPECT_TRUE(shape.Value()->Contains(p.position) || std::fabs(p.position.x - low.x) < 1e-3);
  EXPECT_LT(p.position.x, high.x - 1);

  SwarmParams swarm;
  PtclTr_RandomFly fly(&shape, &swarm);
  PtclSysParticle q(D3DXVECTOR3(high.x + 1000, centre.y, 0));
  for (int i = 0; i < 200; ++i) fly.Apply(0.05f, q);
  EXPECT_LT(std::fabs(q.position.x - centre.x), 1000);
}

}  // namespace
