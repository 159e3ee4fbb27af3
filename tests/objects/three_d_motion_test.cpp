/*
 * Drives butterflies, clock hands and falling leaves through Update and their controllers' Apply,
 * then reads the controller fields and frame matrices instead of pixels. Butterfly tests move one
 * butterfly outside the 200 x 100 scene and check the targets and rates it steers by, and how
 * instances and their mesh node lists grow and shrink with count. Clock tests install FixedTime or
 * NoTime as the local time source and compare hand matrices with rotations about y. Leaf tests
 * check wind, wrap-around at the scene edge and mesh scaling. Where randomness matters, srand
 * reseeds the sequence so the test can replay the draws the code made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/math/scalar.h"
#include "objects/three_d/butterfly.h"
#include "objects/three_d/clock.h"
#include "objects/three_d/falling_leaves.h"
#include "objects/three_d/frame_animations.h"
#include "objects/three_d/local_clock.h"
#include "sprite_fixtures.h"

namespace {

using namespace sprite_fixtures;

// Compares the 16 matrix entries one by one, reporting which entry is off.
void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = 1e-4f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "entry " << i;
}

// ---- butterflies -------------------------------------------------------------------------

class ButterflyTest : public SceneTest {
 protected:
  // One butterfly over the whole 200 x 100 scene.
  void Make(unsigned int count = 1) {
    // count must be set before CreateRenderObject; reset frees any object made by an earlier call,
    // as the case loops below rely on.
    constructor.count.Value() = count;
    run.reset(static_cast<DS_3DObjArray*>(constructor.CreateRenderObject()));
  }
  AC_Butterfly& Fly(size_t i = 0) const {
    // Each instance's root frame carries the butterfly's flight state as its controller.
    return static_cast<AC_Butterfly&>(*run->Instances()[i]->controller);
  }
  // Frames of 0.02 s from `from` for `seconds`; the frame clock runs at the speed of time.
  float Run(float from, float seconds) {
    // Run(0.02, 3) updates at 0.02, 0.04 and so on while t < 3.02, and returns the first time not
    // yet run, so a second Run can continue from it without repeating a frame.
    float t = from;
    for (; t < from + seconds; t += 0.02f) run->Update(t);
    return t;
  }

  DS_ButterflyConstructor constructor;
  std::unique_ptr<DS_3DObjArray> run;
};

TEST_F(ButterflyTest, OutsideTheViewItAimsBackIn) {
  struct Case {
    const char* where;
    float x, y;
    bool turns;
    float headingTarget;
    int wantedGlide;
    float climbTarget, climbRate;
  };
  // Each case moves the butterfly far outside one edge, or to the scene centre (100, 50), and
  // gives the heading, glide and climb targets one Update should set.
  const Case cases[] = {{"right: heads left", 10000, 50, true, -180, 0, 50, 250},
                        {"left: heads right", -10000, 50, true, 0, 0, 50, 250},
                        {"above: glides down", 100, -10000, false, 0, 1, 100, 250},
                        {"below: climbs", 100, 10000, false, 0, 0, -190, -250},
                        {"inside: keeps on", 100, 50, false, 0, 0, 50, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Make();
    AC_Butterfly& b = Fly();
    // Read before the move, so the cases that do not turn can check the heading target was left
    // alone.
    const float heading = b.heading.target;
    b.position = D3DXVECTOR3(c.x, c.y, 0);
    run->Update(0.02f);
    if (c.turns) {
      EXPECT_EQ(b.heading.target, c.headingTarget);
      // The rate's sign points from the current heading toward the target: +350 when the target is
      // larger, -350 otherwise.
      EXPECT_EQ(b.heading.rate, c.headingTarget > b.heading.value ? 350 : -350);
      EXPECT_EQ(b.speed.target, 300);
      EXPECT_EQ(b.speed.rate, 350);
    } else {
      EXPECT_EQ(b.heading.target, heading);
      EXPECT_EQ(b.speed.target, 50);
    }
    EXPECT_EQ(b.wantedGlide, c.wantedGlide);
    EXPECT_EQ(b.climb.target, c.climbTarget);
    EXPECT_EQ(b.climb.rate, c.climbRate);
  }
}

TEST_F(ButterflyTest, RightOfTheViewItTurnsLeftAndSpeedsUp) {
  Make();
  AC_Butterfly& b = Fly();
  b.position = D3DXVECTOR3(100000, 50, 0);
  Run(0.02f, 3);
  // A random decision may pull either for one frame before the view wins again.
  EXPECT_NEAR(b.heading.value, -180, 7.01f);
  EXPECT_NEAR(b.speed.value, 300, 7.01f);
  // Over 3 s at about 300 px/s the butterfly moves at least 300 px and at most 3 * 310 px left.
  EXPECT_GT(b.position.x, 100000 - 3 * 310);
  EXPECT_LT(b.position.x, 100000 - 300);
}

TEST_F(ButterflyTest, AboveTheViewItGlidesDownAt100PixelsASecond) {
  Make();
  AC_Butterfly& b = Fly();
  b.position = D3DXVECTOR3(100, -100000, 0);
  // Three seconds give the glide time to settle; the returned time lets the measured second
  // continue the same run.
  const float t = Run(0.02f, 3);
  const float y = b.position.y;
  Run(t, 1);
  EXPECT_EQ(b.glideState, 1);
  EXPECT_NEAR(b.climb.value, 100, 5.01f);
  // A climb value of 100 moves the butterfly 100 px down (positive y) in one second, within 6 px.
  EXPECT_NEAR(b.position.y - y, 100, 6);
}

TEST_F(ButterflyTest, AtFrameSpeed0ItHangsStillAndDecidesNothing) {
  constructor.frameSpeed.Value() = 0;
  Make();
  AC_Butterfly& b = Fly();
  const D3DXVECTOR3 at = b.position;
  const float heading = b.heading.value;
  // Reseeding before and after the run: if Update drew no random numbers, the next rand() after
  // the run equals the first rand() after a fresh srand(7).
  std::srand(7);
  Run(0.02f, 2);
  const int next = std::rand();
  std::srand(7);
  EXPECT_EQ(next, std::rand()) << "no random draw";
  EXPECT_EQ(b.position, at);
  EXPECT_EQ(b.flap, 0);
  EXPECT_EQ(b.heading.value, heading);
  EXPECT_EQ(b.lastDecision, 0);
}

// A positive flap shows child 0 (the left wing), a negative flap shows child 1 (the right wing),
// and 0 hides both.
TEST_F(ButterflyTest, OneWingShowsOnEachSideOfTheFlapAndNoneAtItsMiddle) {
  constructor.frameSpeed.Value() = 0;
  Make();
  AC_Butterfly& b = Fly();
  const DS_Frame& root = *run->Instances()[0];
  struct Case {
    float flap;
    bool left, right;
  };
  for (const Case& c : {Case{0, false, false}, Case{10, true, false}, Case{-10, false, true}}) {
    SCOPED_TRACE(c.flap);
    b.flap = c.flap;
    run->Update(0.02f);
    EXPECT_EQ(root.children[0]->visible, c.left);
    EXPECT_EQ(root.children[1]->visible, c.right);
  }
  // The right wing is the left one mirrored in x.
  D3DXMATRIX mirror, mirrored;
  // Multiplying the left wing matrix by scale(-1, 1, 1) flips its x axis, which must give the
  // right wing matrix.
  D3DXMatrixScaling(&mirror, -1, 1, 1);
  D3DXMatrixMultiply(&mirrored, &b.leftWing->wingMatrix, &mirror);
  ExpectMatrixNear(b.rightWing->wingMatrix, mirrored);
}

// Size is a percentage: 250 gives a factor of 2.5 on x and z, and setting it takes effect without
// an Update.
TEST_F(ButterflyTest, TheScaleFollowsTheSizePercentage) {
  Make();
  AC_Butterfly& b = Fly();
  EXPECT_FLOAT_EQ(b.sizeScale._11, 1.0f);
  run->Source().size.Set(250);
  EXPECT_FLOAT_EQ(b.sizeScale._11, 2.5f);
  EXPECT_FLOAT_EQ(b.sizeScale._33, 2.5f);
}

// With three butterflies the body mesh holds one node per instance (3) and the two-sided wing mesh
// two per instance (6).
TEST_F(ButterflyTest, InstancesComeAndGoOldestFirstAndTheMeshesFollow) {
  Make(3);
  ASSERT_EQ(run->Instances().size(), 3u);
  const DS_Frame* newest = run->Instances()[2].get();
  ASSERT_EQ(run->Meshes().size(), 2u);
  EXPECT_EQ(run->Meshes()[0].nodes.size(), 3u);
  EXPECT_EQ(run->Meshes()[1].nodes.size(), 6u);
  EXPECT_FALSE(run->Meshes()[0].twoSided) << "the body";
  EXPECT_TRUE(run->Meshes()[1].twoSided) << "the wings";

  // Dropping to one keeps index 2, the newest, so the oldest are removed first, and both mesh node
  // lists are rebuilt from what remains.
  run->Source().count.Set(1);
  ASSERT_EQ(run->Instances().size(), 1u);
  EXPECT_EQ(run->Instances()[0].get(), newest);
  EXPECT_EQ(run->Meshes()[0].nodes, (std::vector<DS_Frame*>{const_cast<DS_Frame*>(newest)}));
  EXPECT_EQ(run->Meshes()[1].nodes, newest->children);

  run->Source().count.Set(0);
  EXPECT_TRUE(run->Instances().empty());
  EXPECT_TRUE(run->Meshes()[0].nodes.empty());
  EXPECT_TRUE(run->Meshes()[1].nodes.empty());
  // An Update with no instances left must still run.
  run->Update(0.1f);
}

// ---- clocks ------------------------------------------------------------------------------

SYSTEMTIME fixedTime{};
bool FixedTime(SYSTEMTIME& time) {
  time = fixedTime;
  return true;
}
// Reports that no local time is available.
bool NoTime(SYSTEMTIME&) { return false; }

class ClockTest : public SceneTest {
 protected:
  // Same swap-and-restore of the time source as the drawing fixture.
  void SetUp() override {
    SceneTest::SetUp();
    previous_ = SetLocalTimeSource(FixedTime);
  }
  void TearDown() override {
    SetLocalTimeSource(previous_);
    SceneTest::TearDown();
  }

 private:
  LocalTimeSource previous_ = nullptr;
};

TEST_F(ClockTest, HandsPointAtTheLocalTime) {
  struct Case {
    WORD hour, minute, second;
    bool hourHand;
    float degrees;
  };
  // Minute hand: 15 min * 6 + 30 s * 0.1 = 93 degrees; 3:59 gives 59 * 6 = 354. Hour hand: 10 * 30
  // + 15 min * 0.5 = 307.5, with seconds not counted; 22:30 is 10:30, giving 315; 0:00 and 12:00
  // both give 0.
  const Case cases[] = {{10, 15, 30, false, 93}, {10, 15, 30, true, 307.5f}, {22, 30, 0, true, 315},
                        {0, 0, 0, true, 0},      {12, 0, 0, true, 0},        {3, 59, 0, false, 354}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second
                                    << (c.hourHand ? " hours" : " minutes"));
    fixedTime.wHour = c.hour;
    fixedTime.wMinute = c.minute;
    fixedTime.wSecond = c.second;
    AC_ClockArrow hand(c.hourHand);
    DS_Frame frame;
    // The expected world is the local matrix followed by the turn about y, so Apply builds world
    // from local and leaves local as it was.
    D3DXMatrixTranslation(&frame.local, 0, 0, 10);
    hand.Apply(frame);
    D3DXMATRIX turn, expected;
    D3DXMatrixRotationY(&turn, c.degrees * kRadiansPerDegree);
    D3DXMatrixMultiply(&expected, &frame.local, &turn);
    ExpectMatrixNear(frame.world, expected);
  }
}

// When the time source fails, Apply returns without writing world, so a stale matrix stays in
// place.
TEST_F(ClockTest, WithoutALocalTimeTheHandStaysWhereItWas) {
  SetLocalTimeSource(NoTime);
  AC_ClockArrow hand(false);
  DS_Frame frame;
  D3DXMatrixTranslation(&frame.world, 1, 2, 3);
  const D3DXMATRIX before = frame.world;
  hand.Apply(frame);
  EXPECT_EQ(frame.world, before);
}

TEST_F(ClockTest, TheDialFollowsSizeAndCentreAndKeepsTheHandRectangleAroundIt) {
  DS_ClockConstructor clock;
  clock.size.Value() = 41;
  clock.count.Value() = 2;
  std::unique_ptr<DS_3DObjArray> run(static_cast<DS_3DObjArray*>(clock.CreateRenderObject()));
  DS_ClockConstructor& c = static_cast<DS_ClockConstructor&>(run->Source());
  const auto rect = [&] {
    const MediaRectangle& r = c.handRect;
    return std::vector<int>{r.left.Value(), r.right.Value(), r.top.Value(), r.bottom.Value()};
  };
  // The hand rectangle is the centre plus or minus size / 2 in whole pixels: 41 halves to 20, so
  // around (100, 50) it spans 80..120 by 30..70.
  EXPECT_EQ(rect(), (std::vector<int>{80, 120, 30, 70})) << "41 halves to 20";

  c.size.Set(60);
  EXPECT_EQ(rect(), (std::vector<int>{70, 130, 20, 80}));
  // Moving the centre to (40, 30) with size 60 shifts the rectangle to 10..70 by 0..60.
  c.handRect.centreX.Set(40);
  c.handRect.centreY.Set(30);
  EXPECT_EQ(rect(), (std::vector<int>{10, 70, 0, 60}));

  run->Update(0.02f);
  D3DXMATRIX scale, place, expected;
  D3DXMatrixScaling(&scale, 60, 60, 60);
  D3DXMatrixTranslation(&place, 40, 30, 0);
  const DS_Frame& dial = *run->Instances()[1];
  // The dial is scaled by size in all three axes, then its local matrix, then moved to the centre.
  expected = scale * dial.local * place;
  ExpectMatrixNear(dial.world, expected);

  QuadCorners quad;
  c.GetViewQuad(quad);
  // Corner 0 is left and bottom (10, 60) and corner 3 right and top (70, 0).
  EXPECT_EQ(quad.corners[0].x, 10);
  EXPECT_EQ(quad.corners[0].y, 60);
  EXPECT_EQ(quad.corners[3].x, 70);
  EXPECT_EQ(quad.corners[3].y, 0);
}

// ---- falling leaves ----------------------------------------------------------------------

class LeavesTest : public SceneTest {
 protected:
  // Defaults for every leaf test: one leaf 10 px across with the wind at 270 degrees.
  LeavesTest() {
    leaves.leafCount.Value() = 1;
    leaves.leafParams.leafSize = 10;
    leaves.leafParams.SetWindAngle(270);
  }
  void Make() { run.reset(static_cast<DS_3D_in_2D_array*>(leaves.CreateRenderObject())); }
  DS_LeafFallAnim& Leaf(size_t i = 0) const {
    return static_cast<DS_LeafFallAnim&>(*run->Leaves().children[i]->controller);
  }

  DS_3D_in_2D_array_Constructor leaves;
  std::unique_ptr<DS_3D_in_2D_array> run;
};

TEST_F(LeavesTest, AWindOf270BlowsThemDownAndTheyComeBackAtTheTop) {
  Make();
  DS_LeafFallAnim& leaf = Leaf();
  leaf.x = 60;
  leaf.y = 20;
  run->Update(0.1f);
  EXPECT_NEAR(leaf.x, 60, 1e-4f);
  // A 270-degree wind leaves x unchanged and moves y down by an amount made from the leaf's own
  // pace and the 0.1 s step.
  EXPECT_NEAR(leaf.y, 20 + 50 * leaf.pace * 0.1f * 50, 1e-3f);

  // Past the bottom edge the leaf goes back above the top by half its size (10 / 2 = 5), and x is
  // drawn again inside the scene width.
  leaf.y = kSceneHeight + 5.5f;
  run->Update(0.2f);
  EXPECT_EQ(leaf.y, -5) << "half a leaf above the top";
  EXPECT_GE(leaf.x, 0);
  EXPECT_LE(leaf.x, kSceneWidth);
}

// A gust rate with no gust strength: the leaf falls straight down, its two sway angles (turns 3
// and 4) stay fixed, and the spin (turn 0) keeps turning.
TEST_F(LeavesTest, WithoutGustTheyFallStraightAndTheSwayAnglesStandStill) {
  leaves.leafParams.gustRate = 50;
  leaves.leafParams.fallSpeed = 5;
  Make();
  DS_LeafFallAnim& leaf = Leaf();
  leaf.y = 20;
  const float sway[2] = {leaf.turns[3].angle, leaf.turns[4].angle};
  const float spin = leaf.turns[0].angle;
  leaf.x = 60;
  for (int i = 1; i < 20; ++i) run->Update(0.05f * i);
  EXPECT_NEAR(leaf.x, 60, 1e-3f);
  EXPECT_EQ(leaf.turns[3].angle, sway[0]);
  EXPECT_EQ(leaf.turns[4].angle, sway[1]);
  EXPECT_NE(leaf.turns[0].angle, spin) << "the tumbling goes on";
}

TEST_F(LeavesTest, ALeafScalesToHalfItsSizeOverTheMeshRadius) {
  struct Case {
    unsigned int size;
    float radius, scale;
  };
  // The scale is size / 2 / radius: 20 / 2 / 5 = 2. A size of 0 gives 0, and a radius of 0 gives 0
  // rather than a division by zero.
  for (const Case& c : {Case{0, 10, 0}, Case{20, 0, 0}, Case{20, 5, 2}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", radius " << c.radius);
    LeafParams params;
    params.leafSize = c.size;
    DS_LeafFallAnim leaf(&params, c.radius);
    DS_Frame frame;
    leaf.Apply(frame);
    for (int row = 0; row < 3; ++row) {
      // Each of the first three rows of world is a scaled axis, so its length is the scale.
      const D3DXVECTOR3 axis(frame.world.m[row][0], frame.world.m[row][1], frame.world.m[row][2]);
      EXPECT_NEAR(D3DXVec3Length(&axis), c.scale, 1e-5f);
    }
  }
}

// With no size there is no half-leaf margin, so the leaf wraps to exactly y = 0.
TEST_F(LeavesTest, ASizeOf0WrapsWithoutMargin) {
  leaves.leafParams.leafSize = 0;
  Make();
  DS_LeafFallAnim& leaf = Leaf();
  leaf.y = kSceneHeight + 0.5f;
  run->Update(0.1f);
  EXPECT_EQ(leaf.y, 0);
}

// The constructor draws in a fixed order: x, y, sway, pace, then for the three spin turns a sign
// bit and a rate of 7..10 (each angle starts equal to its rate), then for the two sway turns a
// 0-or-1 factor, a sign and a magnitude of 3..7.
TEST_F(LeavesTest, EachLeafDrawsItsPlaceSwayPaceAndRatesInOrder) {
  std::srand(11);
  LeafParams params;
  DS_LeafFallAnim leaf(&params, 1);
  std::srand(11);
  // Maps rand() to 0..1 with the same divisor the expectations assume; reseeding with 11 replays
  // the sequence the constructor used.
  const auto r = [] { return static_cast<float>(std::rand()) / 32767.0f; };
  EXPECT_EQ(leaf.x, r() * kSceneWidth);
  EXPECT_EQ(leaf.y, r() * kSceneHeight);
  EXPECT_EQ(leaf.sway, r() * 2 - 1);
  EXPECT_FLOAT_EQ(leaf.pace, r() * 0.06f + 0.07f);
  for (int i = 0; i < 3; ++i) {
    const float sign = (std::rand() & 1) ? -1.0f : 1.0f;
    EXPECT_EQ(leaf.turns[i].rate, sign * (r() * 3 + 7)) << i;
    EXPECT_EQ(leaf.turns[i].angle, leaf.turns[i].rate);
  }
  for (int i = 3; i < 5; ++i) {
    const float factor = static_cast<float>(std::rand() % 2);
    const float sign = (std::rand() & 1) ? -1.0f : 1.0f;
    EXPECT_EQ(leaf.turns[i].rate, factor * sign * (r() * 4 + 3)) << i;
  }
}

}  // namespace
