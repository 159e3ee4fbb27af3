/*
 * Tests the per-sprite rules of each sprite family by calling InitParticle and UpdateParticle, or
 * an edge's Test, on single SpriteParticle values. Each test checks the resulting positions,
 * speeds, axes, sizes, pulses and alpha. The tests drive the clocks by setting frameStep,
 * frameTime and lastFrameInput on the constructor directly. They predict random choices by
 * recording the C generator's draws from a seed and then reseeding it, so the code under test
 * draws the same values. Positions assume a 200 x 100 scene. The last tests feed non-finite
 * settings and oversized sprites through stepping and vertex writing, and require finite output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

#include "objects/effect_sprites/glow_discharge.h"
#include "objects/sprite_family/fish.h"
#include "objects/sprite_family/flow.h"
#include "objects/sprite_family/fog.h"
#include "objects/sprite_family/god_ray.h"
#include "objects/sprite_family/grass.h"
#include "objects/sprite_family/lighting.h"
#include "objects/sprite_family/sparkle.h"
#include "objects/sprite_family/stat_obj.h"
#include "objects/sprites/particle_geom_array.h"
#include "objects/sprites/sprite_vertices.h"
#include "player/render/scene_context.h"
#include "player/scene/render_object.h"
#include "sprite_fixtures.h"

namespace {

using namespace sprite_fixtures;

using SpriteFamilyTest = SceneTest;

// A sprite of 10 x 10 at (x, y), still, its pulse at 1.
SpriteParticle Sprite(DS_BaseSpriteProp& owner, float x, float y) {
  // The half sizes are overwritten with 5, so the sprite is 10 x 10 whatever the owner's size and
  // the second argument.
  SpriteParticle sprite(owner, 1);
  sprite.position = D3DXVECTOR3(x, y, 0);
  sprite.halfWidth = sprite.halfHeight = 5;
  sprite.vx = sprite.vy = 0;
  sprite.pulse = 1;
  return sprite;
}

// r for the next `n` draws of the generator from `seed`.
std::vector<float> Draws(unsigned seed, int n) {
  // Each draw is divided by 32767, which gives 0 to 1 when RAND_MAX is 32767, the same scaling the
  // expectations use. Reseeding at the end makes the next n draws repeat exactly these values.
  std::srand(seed);
  std::vector<float> r;
  for (int i = 0; i < n; ++i) r.push_back(std::rand() / 32767.0f);
  std::srand(seed);
  return r;
}

// Whether the first draw from `seed` is odd; the generator is left at `seed`.
bool FirstDrawOdd(unsigned seed) {
  std::srand(seed);
  // Reseeding after the peek leaves the generator where Draws leaves it, so a test may call both
  // helpers with one seed.
  const bool odd = std::rand() % 2;
  std::srand(seed);
  return odd;
}

// ---- sparkles and god rays ---------------------------------------------------------------

TEST_F(SpriteFamilyTest, SparklesDriftAndGrowWithTheirPulse) {
  DS_SparkleConstructor sparkle;
  // Sparkle defaults: shown in the view, category 1, and bit 0 of the timing flags set.
  EXPECT_TRUE(sparkle.viewFlag);
  EXPECT_EQ(sparkle.category, 1u);
  EXPECT_EQ(sparkle.timing.flags & 1, 1u);
  sparkle.size.Set(40);
  SpriteParticle sprite = Sprite(sparkle, 0, 0);
  // Five draws: vx and vy are each r x 50 - 25, so -25 to 25; the position is r x 200 by r x 100
  // across the scene; the pulse is the fifth draw itself.
  const std::vector<float> r = Draws(5, 5);
  sparkle.InitParticle(sprite);
  EXPECT_FLOAT_EQ(sprite.vx, r[0] * 50 - 25);
  EXPECT_FLOAT_EQ(sprite.vy, r[1] * 50 - 25);
  EXPECT_FLOAT_EQ(sprite.position.x, r[2] * 200);
  EXPECT_FLOAT_EQ(sprite.position.y, r[3] * 100);
  EXPECT_FLOAT_EQ(sprite.pulse, r[4]);

  // f 0 draws a quarter of S x s each way, f 1 a half.
  for (const auto& [f, half] : {std::pair{0.0f, 10.0f}, {1.0f, 20.0f}}) {
    // Half size is size x (1 + pulse) / 4, so size 40 gives 10 at pulse 0 and 20 at pulse 1. Alpha
    // is 255 x pulse, and the sprite moves by vx x frameStep.
    sprite.pulse = f;
    sprite.pulseVelocity = 0;
    sparkle.frameStep = 0.1f;
    const D3DXVECTOR3 before = sprite.position;
    sparkle.UpdateParticle(sprite);
    EXPECT_FLOAT_EQ(sprite.halfWidth, half) << f;
    EXPECT_FLOAT_EQ(sprite.halfHeight, half) << f;
    EXPECT_FLOAT_EQ(sprite.position.x, before.x + sprite.vx * 0.1f);
    EXPECT_EQ(sprite.colour >> 24, static_cast<uint32_t>(255 * f));
  }
}

TEST_F(SpriteFamilyTest, GodRaysLeanByTheirAngle) {
  struct Case {
    unsigned int angle;
    float slope;  // x of the vertical axis
  };
  // axisV.x is -cos / sin of the angle. 80 degrees gives -tan 10 degrees, about -0.1763; 45 gives
  // -1; 135 gives 1; 90 and 270 stand upright.
  const Case cases[] = {{90, 0}, {80, -0.17632698f}, {270, 0}, {45, -1}, {135, 1}};
  for (const Case& c : cases) {
    DS_GodRayConstructor rays;
    rays.rayAngle.Set(c.angle);
    rays.size.Set(16);
    SpriteParticle sprite = Sprite(rays, 0, 0);
    rays.InitParticle(sprite);
    EXPECT_NEAR(sprite.axisV.x, c.slope, 1e-5) << c.angle;
    EXPECT_EQ(sprite.axisV.y, 1.0f);
    EXPECT_EQ(sprite.axisU, D3DXVECTOR3(1, 0, 0));
    // Half of the size of 16 across. The height is set by the scene, not by the size.
    EXPECT_EQ(sprite.halfWidth, 8.0f);
    EXPECT_EQ(sprite.halfHeight, 50.0f) << "a ray spans the scene's height";
    EXPECT_EQ(sprite.position.y, 50.0f);
  }
}

TEST_F(SpriteFamilyTest, GodRaysMayChangeDriftEveryQuarterSecond) {
  DS_GodRayConstructor rays;
  SpriteParticle sprite = Sprite(rays, 100, 50);
  sprite.vx = 4;
  // Only 0.2 s has passed since the timer's 0, less than a quarter second, so the timer stays put.
  rays.frameTime = 0.2f;
  rays.UpdateParticle(sprite);
  EXPECT_EQ(sprite.timer, 0.0f) << "not yet";
  for (unsigned seed = 1; seed < 6; ++seed) {
    sprite.vx = 4;
    // Each round lets 0.3 s pass, so the timer moves to frameTime. An odd first draw picks a new
    // vx from the second draw, r x 20 - 10; an even one keeps 4.
    rays.frameTime = sprite.timer + 0.3f;
    const std::vector<float> r = Draws(seed, 2);
    const bool odd = FirstDrawOdd(seed);
    rays.UpdateParticle(sprite);
    EXPECT_EQ(sprite.timer, rays.frameTime);
    EXPECT_FLOAT_EQ(sprite.vx, odd ? r[1] * 20 - 10 : 4) << seed;
  }
}

// ---- fish, birds, ghosts -----------------------------------------------------------------

TEST_F(SpriteFamilyTest, FishFaceTheirWayAndTurnOnlyOnceWhollyOutside) {
  DS_FishConstructor fish;
  fish.size.Set(10);
  SpriteParticle sprite = Sprite(fish, 0, 0);
  // Finds a seed whose first draw is under 0.5, which InitParticle takes as swimming left, then
  // reseeds so InitParticle sees that same draw.
  for (unsigned seed = 1;; ++seed) {  // a seed that makes a fish swimming left
    std::srand(seed);
    if (std::rand() / 32767.0f >= 0.5f) continue;
    std::srand(seed);
    break;
  }
  fish.InitParticle(sprite);
  ASSERT_LT(sprite.vx, 0);
  // Swimming left makes the half width negative, which mirrors the picture.
  EXPECT_EQ(sprite.halfWidth, -5.0f) << "mirrored";

  // The timer is 0 and only 0.5 s has passed, so no speed change falls due and only the edge rules
  // act.
  fish.lastFrameInput = 0.5f;  // no speed change yet
  // At x -4 the fish's far side is at -4 + 5 = 1, still inside the scene. At -6 it is at -1,
  // wholly outside, so the fish turns, faces right and raises its event flag.
  sprite.position = D3DXVECTOR3(-4, 50, 0);
  fish.UpdateParticle(sprite);
  EXPECT_LT(sprite.vx, 0) << "partly inside: no turn";
  EXPECT_EQ(fish.particleEventFlag, 0);
  sprite.position = D3DXVECTOR3(-6, 50, 0);
  fish.UpdateParticle(sprite);
  EXPECT_GT(sprite.vx, 0);
  EXPECT_EQ(sprite.halfWidth, 5.0f);
  EXPECT_EQ(fish.particleEventFlag, 1);
  int flag = 0;
  EXPECT_TRUE(fish.TestValue(&flag)) << "the fish's test is its event flag";

  // Top and bottom bounce as soon as they are crossed.
  sprite.position = D3DXVECTOR3(100, 3, 0);
  // At y 3 the top is already at -2, past 0, so vy turns on this update.
  sprite.vy = -7;
  fish.UpdateParticle(sprite);
  EXPECT_EQ(sprite.vy, 7.0f);
}

TEST_F(SpriteFamilyTest, FishChangeSpeedNowAndThenKeepingTheirWay) {
  DS_FishConstructor fish;
  SpriteParticle sprite = Sprite(fish, 100, 50);
  for (unsigned seed = 1; seed < 8; ++seed) {
    // 1.5 s since the last change, so a change falls due. An odd first draw sets vx to -|r1 x 160
    // - 80|, keeping the leftward sign, and vy to r2 x 100 - 50. An even draw keeps both.
    fish.lastFrameInput = sprite.timer + 1.5f;
    sprite.vx = -30;
    sprite.vy = 9;
    const std::vector<float> r = Draws(seed, 3);
    const bool odd = FirstDrawOdd(seed);
    fish.UpdateParticle(sprite);
    EXPECT_EQ(sprite.timer, fish.lastFrameInput);
    EXPECT_FLOAT_EQ(sprite.vx, odd ? -std::fabs(r[1] * 160 - 80) : -30) << seed;
    EXPECT_FLOAT_EQ(sprite.vy, odd ? r[2] * 100 - 50 : 9) << seed;
  }

  // Without a horizontal speed a fish stays still that way, facing right.
  fish.maxSpeedX = 0;
  // vx stays 0 through every change. It must be +0 rather than -0 for the fish to face right.
  sprite.vx = 0;
  for (unsigned seed = 1; seed < 8; ++seed) {
    fish.lastFrameInput = sprite.timer + 1.5f;
    std::srand(seed);
    fish.UpdateParticle(sprite);
    EXPECT_EQ(sprite.vx, 0.0f);
    EXPECT_FALSE(std::signbit(sprite.vx));
  }
}

TEST_F(SpriteFamilyTest, BirdsAreLiftedTowardsTheirLargestSpeeds) {
  DS_BirdConstructor bird;  // 80 and 50
  SpriteParticle sprite = Sprite(bird, 100, 50);
  sprite.vx = 70;
  sprite.vy = -25;
  // vx is already near its largest value and is kept. vy is moved from -25 to 0.4857 of the
  // largest vertical speed.
  bird.UpdateParticle(sprite);
  EXPECT_NEAR(sprite.vy, 0.4857f * 50, 0.01f);
  EXPECT_EQ(sprite.vx, 70.0f);

  sprite.vx = -10;
  const std::vector<float> r = Draws(3, 1);
  // A slow vx is raised to r x 24 + 56, between 56 and 80, keeping its leftward direction.
  bird.UpdateParticle(sprite);
  EXPECT_FLOAT_EQ(sprite.vx, -(r[0] * 24 + 56));
}

TEST_F(SpriteFamilyTest, GhostsHideWithTheTimelineAndOneComesBackElsewhere) {
  DS_GhostConstructor ghost;
  // Ghost defaults: timing applied in mode 1, category 2, and alpha byte 127.
  EXPECT_EQ(ghost.timing.applyMode.Value(), 1);
  EXPECT_EQ(ghost.category, 2u);
  EXPECT_EQ(ghost.AlphaByte(), 127);
  FixedTimeline& timeline = UseFixedTimeline(ghost.timing, 0, kTimelineOff);
  SpriteParticle a = Sprite(ghost, 100, 50), b = Sprite(ghost, 120, 50);
  ghost.lastFrameInput = 0.5f;
  // With the timeline off, ghostShown is true and the sprite's alpha is 0.
  ghost.UpdateParticle(a);
  EXPECT_TRUE(ghost.ghostShown);
  EXPECT_EQ(a.colour >> 24, 0u);

  timeline.state = kTimelineFadingIn;
  timeline.value = 0.5f;
  // When fading in at 0.5, only the first sprite updated is placed anew, and ghostShown drops to
  // false. The pulse follows the timeline value. b's alpha is 127 x 0.5 = 63.5, which reads as 63.
  ghost.UpdateParticle(a);
  ghost.UpdateParticle(b);
  EXPECT_NE(a.position, D3DXVECTOR3(100, 50, 0)) << "placed anew";
  EXPECT_EQ(b.position, D3DXVECTOR3(120, 50, 0)) << "only the first";
  EXPECT_EQ(ghost.particleEventFlag, 1);
  EXPECT_FALSE(ghost.ghostShown);
  EXPECT_EQ(a.pulse, 0.5f);
  EXPECT_EQ(b.colour >> 24, 63u);
}

// ---- fog and lightning -------------------------------------------------------------------

TEST_F(SpriteFamilyTest, FogTurnsBackOnlyOnceItsCentreIsOutAndSpinsAlways) {
  DS_FogConstructor fog;
  SpriteParticle sprite = Sprite(fog, 210, 50);
  fog.InitParticle(sprite);
  // InitParticle moved it, so the test puts it back at x 210, with its centre past the 200-wide
  // scene.
  sprite.position = D3DXVECTOR3(210, 50, 0);
  sprite.vx = 5;
  sprite.vy = -3;
  fog.frameStep = 0.1f;
  // The centre is out, so vx turns to head back, while vy keeps its value.
  fog.UpdateParticle(sprite);
  EXPECT_EQ(sprite.vx, -5.0f);
  EXPECT_EQ(sprite.vy, -3.0f);
  // Still out, but already heading back, so vx is not turned a second time. The axes turn on each
  // update and stay unit length.
  fog.UpdateParticle(sprite);
  EXPECT_EQ(sprite.vx, -5.0f) << "still outside: still heading back";
  EXPECT_NEAR(D3DXVec3Length(&sprite.axisU), 1, 1e-5);
  EXPECT_NE(sprite.axisU, D3DXVECTOR3(1, 0, 0)) << "turned";
  // The centre is above the top, so vy turns downward.
  sprite.position = D3DXVECTOR3(100, -1, 0);
  fog.UpdateParticle(sprite);
  EXPECT_EQ(sprite.vy, 3.0f);
}

TEST_F(SpriteFamilyTest, FlashesWaitLightUpFadeAndWaitAgain) {
  DS_LightingConstructor lightning;
  EXPECT_EQ(lightning.blendMode.Value(), 1);
  lightning.size.Set(20);
  UseFixedTimeline(lightning.timing, 0.25f);
  EXPECT_EQ(lightning.ScaleAlpha(0xFF123456), 0xFF123456u) << "never dimmed";
  SpriteParticle sprite = Sprite(lightning, 0, 0);
  lightning.InitParticle(sprite);
  EXPECT_EQ(sprite.pulse, 0.0f);
  // Starts dark, with its centre between 10 and 190, so the 20-pixel flash stays inside the
  // 200-wide scene.
  EXPECT_GE(sprite.position.x, 10.0f);
  EXPECT_LE(sprite.position.x, 190.0f);

  lightning.lastFrameInput = 0.05f;  // at birth no delay: the first flash comes at once
  lightning.frameTime = 0.04f;
  // A new sprite has no delay, so the first update lights it at once: pulse 1, alpha 255, and the
  // timer records frameTime 0.04.
  lightning.UpdateParticle(sprite);
  EXPECT_EQ(sprite.pulse, 1.0f);
  EXPECT_EQ(sprite.timer, 0.04f);
  EXPECT_EQ(sprite.colour >> 24, 255u);

  lightning.frameStep = 0.1f;
  lightning.frameTime = 0.1f;
  // Fading: 0.1 s later the pulse has dropped to 0.4.
  lightning.UpdateParticle(sprite);
  EXPECT_FLOAT_EQ(sprite.pulse, 0.4f);

  // The shortest pause is used whenever the longest is not larger.
  lightning.pauses.low.Set(300);
  lightning.pauses.high.Set(200);
  // This update ends the flash. The pulse is 0, the delay becomes 3 from the low value of 300, and
  // the timer moves to lastFrameInput 0.05.
  lightning.UpdateParticle(sprite);
  EXPECT_EQ(sprite.pulse, 0.0f);
  EXPECT_EQ(sprite.delay, 3.0f);
  EXPECT_EQ(sprite.timer, 0.05f);
}

// ---- flow and rain -----------------------------------------------------------------------

// A flow whose edges all stand aside (mode 5) but edge k, in mode m, with no fades and no
// pauses.
std::unique_ptr<DS_FlowConstructor> FlowWithEdge(int k, int m) {
  // Mode-5 edges stand aside, so only edge k acts. frameStep 0.1 sets the fade steps, and
  // frameTime 1 is the clock that pauses count from.
  auto flow = std::make_unique<DS_FlowConstructor>();
  for (DS_BoundControl& edge : flow->edges) edge.mode.Set(5);
  flow->edges[k].mode.Set(m);
  flow->frameStep = 0.1f;
  flow->frameTime = 1;
  return flow;
}

// One row per edge, for a 10 x 10 sprite in the 200 x 100 scene.
struct EdgeCase {
  int edge;
  D3DXVECTOR3 outside;   // wholly past the edge
  D3DXVECTOR3 touching;  // crossing it
  D3DXVECTOR3 comesIn;   // just inside the opposite edge (the free coordinate is random)
  float keptInside;      // the held coordinate after a bounce
  float keptOutside;     // after a pause outside
};

// keptInside leaves the sprite's near side 1 pixel inside: 6 - 5 = 1 at the top, 94 + 5 = 99 at
// the bottom. keptOutside and comesIn put the centre 4 pixels past an edge: -4, 104, or 204
// across.
const EdgeCase kEdges[] = {
    {DS_BoundControl::kTop, {100, -20, 0}, {100, 2, 0}, {0, 104, 0}, 6, -4},
    {DS_BoundControl::kBottom, {100, 120, 0}, {100, 98, 0}, {0, -4, 0}, 94, 104},
    {DS_BoundControl::kLeft, {-20, 50, 0}, {2, 50, 0}, {204, 0, 0}, 6, -4},
    {DS_BoundControl::kRight, {220, 50, 0}, {198, 50, 0}, {-4, 0, 0}, 194, 204},
};

// Top and bottom, edges 0 and 1, hold the y coordinate; left and right hold x.
float Across(const EdgeCase& c, const D3DXVECTOR3& p) { return c.edge < 2 ? p.y : p.x; }

TEST_F(SpriteFamilyTest, WrapEdgesFadeOutPauseComeInAtTheOppositeEdgeAndFadeIn) {
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE(c.edge);
    auto flow = FlowWithEdge(c.edge, 0);
    const DS_BoundControl& edge = flow->edges[c.edge];
    SpriteParticle s = Sprite(*flow, c.outside.x, c.outside.y);
    // Each Test call is one frame. The sprite is taken, faded out at once with no fade time, and
    // frozen with its release at frameTime 1, so there is no pause. It then jumps past the
    // opposite edge marked for reentry, is unfrozen and faded in, and is let go once inside.
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(s.holder, c.edge);
    EXPECT_EQ(s.position, c.outside) << "leaving: not moved yet";
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(s.pulse, 0.0f) << "no fade-out time: gone at once";
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(s.holder, -1);
    EXPECT_EQ(s.frozen, 1);
    EXPECT_EQ(s.releaseTime, 1.0f);
    EXPECT_TRUE(edge.Test(s, *flow)) << "the next frame it jumps";
    EXPECT_EQ(Across(c, s.position), Across(c, c.comesIn));
    EXPECT_EQ(s.reentry, 1);
    EXPECT_EQ(s.holder, c.edge);
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(s.frozen, 0);
    EXPECT_EQ(s.pulse, 1.0f) << "no fade-in time: back at once";
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(s.holder, -1);
    EXPECT_EQ(s.reentry, 0);
  }
}

TEST_F(SpriteFamilyTest, BounceEdgesTurnATouchingSpriteBackAndKeepItIn) {
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE(c.edge);
    auto flow = FlowWithEdge(c.edge, 1);
    const DS_BoundControl& edge = flow->edges[c.edge];
    SpriteParticle s = Sprite(*flow, c.touching.x, c.touching.y);
    // Both drifts start at 1, so the turned one shows as -1.
    s.drift0 = s.drift1 = 1;
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(s.holder, c.edge);
    // Crossing the top or bottom turns drift1, the vertical drift; left or right turns drift0.
    EXPECT_EQ(c.edge < 2 ? s.drift1 : s.drift0, -1.0f);
    EXPECT_EQ(c.edge < 2 ? s.drift0 : s.drift1, 1.0f);
    // The next frame sets the held coordinate 1 pixel inside and lets the sprite go.
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(Across(c, s.position), c.keptInside);
    EXPECT_EQ(s.holder, -1) << "no longer touching";
  }
}

TEST_F(SpriteFamilyTest, PauseEdgesHoldASpriteJustOutsideUntilItsPauseEnds) {
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE(c.edge);
    auto flow = FlowWithEdge(c.edge, 2);
    const DS_BoundControl& edge = flow->edges[c.edge];
    // longestPause 1000 gives a pause of r seconds here. With the draw from seed 4, the release
    // time is frameTime 1 + r.
    flow->edges[c.edge].longestPause.Set(1000);
    SpriteParticle s = Sprite(*flow, c.outside.x, c.outside.y);
    s.drift0 = s.drift1 = 1;
    const std::vector<float> r = Draws(4, 1);
    EXPECT_TRUE(edge.Test(s, *flow));
    EXPECT_EQ(c.edge < 2 ? s.drift1 : s.drift0, -1.0f);
    EXPECT_EQ(s.frozen, 1);
    EXPECT_FLOAT_EQ(s.releaseTime, 1 + r[0]);
    // The hold clock starts at frameTime 1.
    EXPECT_EQ(s.holdClock, 1.0f);
    // Up to 30 frames for the pause to run out. Throughout, the held coordinate stays at
    // keptOutside.
    for (int frame = 0; frame < 30 && s.frozen; ++frame) {
      EXPECT_TRUE(edge.Test(s, *flow));
      EXPECT_EQ(Across(c, s.position), c.keptOutside);
    }
    EXPECT_EQ(s.frozen, 0);
    EXPECT_EQ(s.holder, -1) << "back past the edge by a pixel, so released";
  }
}

TEST_F(SpriteFamilyTest, EdgesLeaveSpritesHeldByOthersAndOtherModesAlone) {
  auto flow = FlowWithEdge(DS_BoundControl::kRight, 0);
  SpriteParticle s = Sprite(*flow, 220, 50);
  s.holder = DS_BoundControl::kLeft;
  // The right edge refuses a sprite held by the left edge and leaves its place and holder
  // untouched.
  EXPECT_FALSE(flow->edges[DS_BoundControl::kRight].Test(s, *flow)) << "held by the left edge";
  EXPECT_EQ(s.position.x, 220.0f);
  EXPECT_EQ(s.holder, DS_BoundControl::kLeft);

  s.holder = -1;
  // A mode-5 edge takes no free sprite, but still claims one that it holds.
  EXPECT_FALSE(flow->edges[DS_BoundControl::kLeft].Test(s, *flow)) << "mode 5 takes no free sprite";
  s.holder = DS_BoundControl::kLeft;
  EXPECT_TRUE(flow->edges[DS_BoundControl::kLeft].Test(s, *flow)) << "and keeps one it holds";
  EXPECT_EQ(s.holder, DS_BoundControl::kLeft);
}

TEST_F(SpriteFamilyTest, FadesTakeTheirTimeInMilliseconds) {
  auto flow = FlowWithEdge(DS_BoundControl::kRight, 0);
  // Fade times are in milliseconds against frameStep 0.1. 500 fades out by 0.1 / 0.5 = 0.2 a
  // frame; 250 fades in by 0.4 a frame.
  flow->edges[DS_BoundControl::kRight].fadeOutTime.Set(500);
  flow->edges[DS_BoundControl::kRight].fadeInTime.Set(250);
  const DS_BoundControl& edge = flow->edges[DS_BoundControl::kRight];
  SpriteParticle s = Sprite(*flow, 220, 50);
  edge.Test(s, *flow);
  // The first call takes hold; the second fades the pulse from 1 to 0.8.
  edge.Test(s, *flow);
  EXPECT_FLOAT_EQ(s.pulse, 0.8f);
  s.pulse = 0.5f;
  s.reentry = 1;
  // Marked for reentry with its release already past, so the next call fades in: 0.5 + 0.4 = 0.9,
  // then capped at 1.
  s.releaseTime = 0;
  edge.Test(s, *flow);
  EXPECT_FLOAT_EQ(s.pulse, 0.9f);
  edge.Test(s, *flow);
  EXPECT_EQ(s.pulse, 1.0f) << "capped";
}

TEST_F(SpriteFamilyTest, FlowsMoveAlongTheirAngleAndAskTheEdgesInTurn) {
  DS_FlowConstructor flow;
  flow.flowSpeed = 100;
  // Setting flowSpeed alone leaves direction at zero. A change through the angle binding
  // recomputes it as speed x (cos, -sin): 0 degrees gives (100, 0) and 90 gives (0, -100).
  EXPECT_EQ(flow.direction.x, 0.0f) << "the speed alone tells the binding nothing";
  flow.angle.Assign(0);  // bound: the vectors follow at once
  EXPECT_NEAR(flow.direction.x, 100, 1e-3);
  EXPECT_NEAR(flow.direction.y, 0, 1e-3);
  flow.angle.Set(90);
  EXPECT_NEAR(flow.direction.y, -100, 1e-3) << "90 degrees is up the screen";
  flow.angle.Set(0);
  flow.frameStep = 0.1f;
  SpriteParticle s = Sprite(flow, 100, 50);
  s.drift0 = s.drift1 = 1;
  s.scale = 0.5f;
  flow.UpdateParticle(s);
  // Moves by direction x frameStep x scale: 100 x 0.1 x 0.5 = 5.
  EXPECT_FLOAT_EQ(s.position.x, 105);
  s.frozen = 1;
  flow.UpdateParticle(s);
  EXPECT_FLOAT_EQ(s.position.x, 105) << "frozen";
  // After these two updates, the event flag reads 1.
  EXPECT_EQ(flow.particleEventFlag, 1);

  // Lateral rate 0: the wobble chosen at birth stays.
  s.frozen = 0;
  s.lateral = 0.3f;
  // Frame times far apart leave the wobble chosen at birth unchanged while the lateral rate is 0.
  for (float t : {5.0f, 50.0f}) {
    flow.frameTime = t;
    flow.UpdateParticle(s);
  }
  EXPECT_EQ(s.lateral, 0.3f);
}

TEST_F(SpriteFamilyTest, FlowsThinOutOrFadeByTheirTimingMode) {
  DS_FlowConstructor flow;
  flow.count.Set(10);
  // In the default timing mode, a timeline value of 0.55 thins the sprites: 10 x 0.55 = 5.5 gives
  // 5, and alpha is untouched. A count of 1 stays 1 instead of truncating to 0.
  UseFixedTimeline(flow.timing, 0.55f);
  EXPECT_EQ(flow.GetParticleCount(), 5);
  EXPECT_EQ(flow.ScaleAlpha(0xFF000000), 0xFF000000u);
  flow.count.Set(1);
  EXPECT_EQ(flow.GetParticleCount(), 1);
  // Mode 1 fades instead of thinning: the full count is kept, and alpha is 255 x 0.55 = 140.25,
  // which is 0x8C.
  flow.timing.applyMode.Set(1);
  flow.count.Set(10);
  EXPECT_EQ(flow.GetParticleCount(), 10);
  EXPECT_EQ(flow.ScaleAlpha(0xFF000000), 0x8C000000u);
}

TEST_F(SpriteFamilyTest, FlowOrientationModesTurnOrMirrorTheSprites) {
  struct Case {
    int mode;
    unsigned int angle;
    D3DXVECTOR3 axisU, axisV;
  };
  // Mode 0 keeps the axes. Mode 1 turns them with the flow, so at 90 degrees axisU points up the
  // screen. Mode 2 mirrors axisU when moving left; mode 3 flips axisV when moving up.
  const Case cases[] = {
      {0, 90, {1, 0, 0}, {0, 1, 0}},
      {1, 90, {0, -1, 0}, {1, 0, 0}},
      {2, 180, {-1, 0, 0}, {0, 1, 0}},  // moving left: mirrored
      {3, 90, {1, 0, 0}, {0, -1, 0}},   // moving up: upside down
  };
  for (const Case& c : cases) {
    DS_FlowConstructor flow;
    flow.flowSpeed = 10;
    flow.orientationMode.Set(c.mode);
    flow.angle.Set(c.angle);
    SpriteParticle s = Sprite(flow, 0, 0);
    flow.InitParticle(s);
    // InitParticle places it at random. The test moves it to the scene's centre, away from every
    // edge.
    s.position = D3DXVECTOR3(100, 50, 0);
    flow.UpdateParticle(s);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.axisU[i], c.axisU[i], 1e-6) << "mode " << c.mode;
      EXPECT_NEAR(s.axisV[i], c.axisV[i], 1e-6) << "mode " << c.mode;
    }
  }
}

TEST_F(SpriteFamilyTest, RainFallsOnceItsCloneBindsItsAngle) {
  DS_RainConstructor rain;
  EXPECT_EQ(rain.angle.Value(), 270u);
  // The constructor stores angle 270 without going through the binding. The clone binds it: 270
  // degrees points down the screen, at (0, 2000).
  EXPECT_EQ(rain.direction, D3DXVECTOR4(0, 0, 0, 0)) << "set without telling the binding";
  const std::unique_ptr<DS_BaseSpriteProp> clone(rain.Clone());
  auto& running = static_cast<DS_RainConstructor&>(*clone);
  EXPECT_NEAR(running.direction.x, 0, 1e-3);
  EXPECT_NEAR(running.direction.y, 2000, 1e-3);
  EXPECT_EQ(running.direction.z, 0.0f);
  const int two = 2, one = 1;
  EXPECT_TRUE(running.TestValue(&two));
  EXPECT_FALSE(running.TestValue(&one));

  // A drop's pulse is its own: the edges do not fade it.
  running.pulseMin = 0;
  // With pulseMin 0 and no pulse velocity, the pulse of 0.5 stays put. Alpha is 255 x 0.5 = 127.5,
  // read as 127.
  SpriteParticle s = Sprite(running, 100, 10);
  s.pulse = 0.5f;
  s.pulseVelocity = 0;
  running.UpdateParticle(s);
  EXPECT_EQ(s.pulse, 0.5f);
  EXPECT_EQ(s.colour >> 24, 127u);
}

// A running rain clone whose drops fall 20 pixels a frame (scale 1), with the edges as
// given.
std::unique_ptr<DS_RainConstructor> SlowRain(const std::function<void(DS_RainConstructor&)>& edges) {
  // flowSpeed 400 with frameStep 0.05 gives 20 pixels a frame at scale 1. The edges are set before
  // Clone, so the running clone carries them.
  DS_RainConstructor rain;
  rain.flowSpeed = 400;
  edges(rain);
  std::unique_ptr<DS_RainConstructor> running(static_cast<DS_RainConstructor*>(rain.Clone()));
  running->frameStep = 0.05f;
  running->frameTime = 1;
  return running;
}

// A drop of the rain at (x, y), falling.
SpriteParticle Drop(DS_RainConstructor& rain, float x, float y) {
  SpriteParticle drop = Sprite(rain, x, y);
  // Drifts of 1 let the drop move by its full direction.
  drop.drift0 = drop.drift1 = 1;
  return drop;
}

// The edges fade a drop by a factor of their own, frame after frame, so a drop that leaves
// at the bottom fades out, comes in at the top, fades in and falls again; its own pulse
// stays as it was and both weigh its alpha.
TEST_F(SpriteFamilyTest, RainDropsLeaveAtTheBottomAndComeBackAtTheTop) {
  auto rain = SlowRain([](DS_RainConstructor& r) {
    r.edges[DS_BoundControl::kBottom].fadeOutTime.Set(200);
    r.edges[DS_BoundControl::kBottom].fadeInTime.Set(200);
  });
  SpriteParticle s = Drop(*rain, 100, 110);
  s.scale = 1;
  s.pulse = 0.7f;
  s.pulseVelocity = 0;
  struct Step {
    float y, edgeFade;
    int holder;
  };
  const int kBottom = DS_BoundControl::kBottom;
  // The 200 ms fades at 0.05 s a frame step the edge fade by 0.25. Traced: the drop is caught at
  // 130 and faded to 0 by 210, then let go at 230. It is put at -4 above the top, then fades in
  // while falling 20 a frame and is let go at 76. The colour always uses pulse x edge fade.
  const Step steps[] = {
      {130, 1, kBottom},   {150, 0.75f, kBottom}, {170, 0.5f, kBottom}, {190, 0.25f, kBottom},
      {210, 0, kBottom},   {230, 0, -1},          {-4, 0, kBottom},     {-4, 0.25f, kBottom},
      {16, 0.5f, kBottom}, {36, 0.75f, kBottom},  {56, 1, kBottom},     {76, 1, -1},
      {96, 1, -1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "at " << step.y);
    rain->UpdateParticle(s);
    EXPECT_NEAR(s.position.y, step.y, 1e-3f);
    EXPECT_FLOAT_EQ(s.edgeFade, step.edgeFade);
    EXPECT_EQ(s.holder, step.holder);
    EXPECT_EQ(s.pulse, 0.7f);
    EXPECT_EQ(s.colour, rain->SpriteColour(0.7f * step.edgeFade));
  }
}

// A drop placed anew below its lower pulse limit is free, whichever edge held or froze it,
// even one that would have held it on.
TEST_F(SpriteFamilyTest, ADropPlacedAnewLeavesTheEdgeThatHeldIt) {
  struct Case {
    const char* held;
    int mode;
    D3DXVECTOR3 at;
    float edgeFade;
    int reentry, frozen;
  };
  const Case cases[] = {
      // This frame the edge freezes it for its pause, and its pulse falls below 0.
      {"faded out below the view", 0, {100, 200, 0}, 0, 0, 0},
      {"waiting to come back in at the top", 0, {100, -4, 0}, 1, 1, 1},
      {"paused just outside the bottom", 2, {100, 104, 0}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    auto rain = SlowRain([&](DS_RainConstructor& r) {
      DS_BoundControl& bottom = r.edges[DS_BoundControl::kBottom];
      bottom.mode.Set(c.mode);
      bottom.shortestPause.Set(10000);
      bottom.longestPause.Set(10000);
    });
    SpriteParticle s = Drop(*rain, c.at.x, c.at.y);
    // Held by the bottom edge in the case's state, with a pause that would run far past frameTime
    // 1.
    s.holder = DS_BoundControl::kBottom;
    s.edgeFade = c.edgeFade;
    s.reentry = c.reentry;
    s.frozen = c.frozen;
    s.holdClock = 1;
    s.releaseTime = 10;  // a pause that runs on
    // A pulse of 0.01 falling at -1 drops below its lower limit this frame, which places the drop
    // anew.
    s.pulse = 0.01f;
    s.pulseVelocity = -1;
    // Placing anew clears every edge field: holder, frozen and reentry. The edge fade returns to
    // 1.
    rain->UpdateParticle(s);
    EXPECT_EQ(s.holder, -1);
    EXPECT_EQ(s.frozen, 0);
    EXPECT_EQ(s.reentry, 0);
    EXPECT_EQ(s.edgeFade, 1.0f);
    ASSERT_TRUE(s.position.y >= 0 && s.position.y <= 100) << "placed in the view";
    const float y = s.position.y;
    rain->UpdateParticle(s);
    EXPECT_EQ(s.edgeFade, 1.0f) << "no edge fades it";
    // On the next frame the drop falls 20 x scale pixels, and no edge touches it.
    EXPECT_NEAR(s.position.y, y + 20 * s.scale, 1e-3f) << "and falling";
  }
}

// ---- placed sprites, flowers, discharges, grass ------------------------------------------

TEST_F(SpriteFamilyTest, APlacedSpriteTurnsAndItsRectangleFollows) {
  DS_StatObjConstructor placed;
  placed.size.Set(20);
  placed.rect.centreX.Set(100);
  placed.rect.centreY.Set(50);
  // Turned 90 degrees, axisU points up the screen as (0, -1). The rectangle swaps sides: 10 wide
  // and 20 high around (100, 50), so 95 to 105 by 40 to 60.
  placed.rotationAngle.Set(90);
  SpriteParticle s(placed, 0.5f);  // 10 x 5 half sizes
  placed.InitParticle(s);
  EXPECT_EQ(s.position, D3DXVECTOR3(100, 50, 0));
  EXPECT_NEAR(s.axisU.x, 0, 1e-6);
  EXPECT_NEAR(s.axisU.y, -1, 1e-6);
  EXPECT_EQ((std::vector<int>{placed.rect.left.Value(), placed.rect.right.Value(), placed.rect.top.Value(),
                              placed.rect.bottom.Value()}),
            (std::vector<int>{95, 105, 40, 60}))
      << "as wide as the sprite is high";
  int any = 99;
  EXPECT_FALSE(placed.TestValue(&any));

  QuadCorners quad;
  // The turned quad has corner 0 at the left bottom, (95, 60), and corner 3 at the right top,
  // (105, 40).
  placed.GetViewQuad(quad);
  EXPECT_EQ(quad.corners[0].x, 95.0f);
  EXPECT_EQ(quad.corners[0].y, 60.0f);
  EXPECT_EQ(quad.corners[3].x, 105.0f);
  EXPECT_EQ(quad.corners[3].y, 40.0f);

  SceneContext context;
  SceneContext::MakeCurrent(&context);
  // HitTest needs a current scene context. (100, 45) lies inside 95 to 105, and (110, 45) does
  // not.
  context.SetupProjection({0, 0, 200, 100}, {0, 0, 200, 100}, 0);
  EXPECT_TRUE(placed.HitTest(100, 45));
  EXPECT_FALSE(placed.HitTest(110, 45));
  // Cleared so that later tests see no current context.
  SceneContext::MakeCurrent(nullptr);
}

TEST_F(SpriteFamilyTest, APlacedSpriteThatKeepsNoPlacementStartsInTheMiddle) {
  // With keepId false, the clone's centre moves to the scene's middle, (100, 50); with true, it
  // keeps (30, 20). In both cases the original's keepId reads true once the object is made.
  for (bool keep : {false, true}) {
    DS_StatObjConstructor placed;
    placed.rect.centreX.Set(30);
    placed.rect.centreY.Set(20);
    placed.keepId = keep;
    std::unique_ptr<DS_ABObj> run(placed.CreateRenderObject());
    const auto* clone = static_cast<const DS_StatObjConstructor*>(run->Owner());
    EXPECT_EQ(clone->rect.centreX.Value(), keep ? 30 : 100);
    EXPECT_EQ(clone->rect.centreY.Value(), keep ? 20 : 50);
    EXPECT_TRUE(placed.keepId);
  }
}

TEST_F(SpriteFamilyTest, ThePlacedSpritesRunTimeObjectAnswersHitsAndFollowsTheSceneSize) {
  DS_StatObjConstructor placed;
  placed.size.Set(20);
  placed.rect.centreX.Set(100);
  placed.rect.centreY.Set(50);
  // viewRight is a fraction of the document width: 0.5 x 200 = 100. After widening to 400,
  // RefreshViewRect gives 200 while the fraction stays 0.5.
  placed.viewRight = 0.5f;
  std::unique_ptr<DS_ABObj> run(placed.CreateRenderObject());
  SceneContext context;
  SceneContext::MakeCurrent(&context);
  context.SetupProjection({0, 0, 200, 100}, {0, 0, 200, 100}, 0);
  // The 20-pixel sprite around (100, 50) takes (100, 50) but not (150, 50).
  EXPECT_TRUE(run->HitTest({100, 50}));
  EXPECT_FALSE(run->HitTest({150, 50}));
  SceneContext::MakeCurrent(nullptr);

  const auto* clone = static_cast<const DS_StatObjConstructor*>(run->Owner());
  EXPECT_EQ(clone->viewRect.right.Value(), 100);
  document->Frame().width = 400;
  run->RefreshViewRect();
  EXPECT_EQ(clone->viewRect.right.Value(), 200);
  EXPECT_EQ(clone->viewRight, 0.5f);
}

TEST_F(SpriteFamilyTest, FlowersSwayAboutTheirFoot) {
  DS_FlowerConstructor flower;
  // Flower defaults: timing applied in mode 2, and category 6.
  EXPECT_EQ(flower.timing.applyMode.Value(), 2);
  EXPECT_EQ(flower.category, 6u);
  flower.size.Set(20);
  flower.rect.centreX.Set(100);
  flower.rect.centreY.Set(50);
  SpriteParticle s(flower, 2);  // 5 x 10 half sizes
  flower.InitParticle(s);
  flower.swayAmplitude = 10;
  flower.speed.clockTime = 1.5707964f;  // sin 1: the stem leans by 10 degrees
  flower.UpdateParticle(s);
  // axisV.x becomes cot 80 degrees, which equals tan 10 degrees. The centre shifts left by half
  // height 10 times that, so the foot stays at x 100 and y is unchanged.
  const float t = 1 / std::tan(80 * 3.1415927f / 180);
  EXPECT_NEAR(s.axisV.x, t, 1e-5);
  EXPECT_NEAR(s.position.x, 100 - 10 * t, 1e-4);
  EXPECT_EQ(s.position.y, 50.0f);

  // An amplitude of 0 stands the stem upright.
  flower.swayAmplitude = 0;
  flower.UpdateParticle(s);
  EXPECT_NEAR(s.axisV.x, 0, 1e-6) << "upright";
}

TEST_F(SpriteFamilyTest, DischargesPickAnotherFrameAtRandom) {
  DS_DischargeConstructor discharge;
  for (uint32_t frames : {0u, 1u}) {
    // With 0 or 1 frames there is no other frame to pick, so NextFrame gives 0.
    discharge.frameCount = frames;
    EXPECT_EQ(discharge.NextFrame(0), 0u);
  }
  discharge.frameCount = 5;
  // With 5 frames, each pick differs from the current frame and is below 5.
  for (unsigned current = 0; current < 5; ++current) {
    const unsigned next = discharge.NextFrame(current);
    EXPECT_NE(next, current);
    EXPECT_LT(next, 5u);
  }
}

TEST_F(SpriteFamilyTest, GrassStandsOnTheBottomAndSwaysInATravellingWave) {
  DS_GrassConstructor grass;
  EXPECT_EQ(grass.timing.applyMode.Value(), 2);
  grass.size.Set(20);
  SpriteParticle a(grass, 2), b(grass, 2);  // 5 x 10 half sizes
  grass.InitParticle(a);
  // The blade stands on the bottom at 100 - half height 10 = 90. anchorX records the foot, and
  // axisU.x is +1 or -1, so a blade may be mirrored.
  EXPECT_EQ(a.position.y, 90.0f);
  EXPECT_EQ(a.anchorX, a.position.x);
  EXPECT_EQ(std::fabs(a.axisU.x), 1.0f);

  // Blades half the scene apart with the same phase lean opposite ways.
  a.position.x = a.anchorX = 20;
  // The blades are 100 apart, half the 200-wide scene, so with the same phase and frame time their
  // leans come out opposite.
  b.position.x = b.anchorX = 120;
  a.phase = b.phase = 0.3f;
  grass.frameTime = 0.7f;
  grass.UpdateParticle(a);
  grass.UpdateParticle(b);
  EXPECT_GT(std::fabs(a.axisV.x), 0.01f);
  EXPECT_NEAR(a.axisV.x, -b.axisV.x, 1e-5);
  // The centre shifts by half height 10 times the lean, leaving the foot at the anchor. The colour
  // is not stepped.
  EXPECT_FLOAT_EQ(a.position.x, 20 - 10 * a.axisV.x);
  EXPECT_EQ(a.colour, SpriteParticle(grass, 2).colour) << "no colour step";

  grass.swayAmplitude = 0;
  grass.UpdateParticle(a);
  EXPECT_NEAR(a.axisV.x, 0, 1e-6);
}

// ---- stored floats that are not finite -----------------------------------------------------

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A hostile stored float in each object: every sprite's place, axes, half sizes and pulse
// stay finite frame after frame, and so do the vertices written from them.
TEST_F(SpriteFamilyTest, StoredFloatsThatAreNotFiniteLeaveEverySpriteFinite) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Each case makes an object with one non-finite or extreme setting. prepare runs once on the new
  // sprites, and frame runs before every step.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<DS_ParticleSystemCtrl>()> make;
    // Run on the sprites once they exist, and before each frame.
    std::function<void(DS_ParticleSystemCtrl&, std::vector<SpriteParticle>&)> prepare = nullptr,
                                                                              frame = nullptr;
  };
  const auto grass = [](float amplitude) {
    auto g = std::make_unique<DS_GrassConstructor>();
    g->swayAmplitude = amplitude;
    return g;
  };
  const Case cases[] = {
      {"grass laid flat", [&] { return grass(90); },
       // The first frame comes at frame time 0: sin(pi / 2) = 1 leans the blade by 90 degrees.
       [](DS_ParticleSystemCtrl&, std::vector<SpriteParticle>& sprites) {
         sprites[0].position.x = sprites[0].anchorX = 0;
         sprites[0].phase = 1.5707964f;
       }},
      {"grass swaying by NaN", [&] { return grass(nan); }},
      {"god ray at 360 degrees",
       [] {
         auto rays = std::make_unique<DS_GodRayConstructor>();
         rays->rayAngle.Set(360);
         return rays;
       }},
      {"fish at NaN speed",
       [] {
         auto fish = std::make_unique<DS_FishConstructor>();
         fish->maxSpeedX = nan;
         fish->maxSpeedY = inf;
         return fish;
       }},
      {"birds at NaN speed",
       [] {
         auto birds = std::make_unique<DS_BirdConstructor>();
         birds->maxSpeedX = inf;
         birds->maxSpeedY = nan;
         return birds;
       }},
      {"fog drifting at infinite speed",
       [] {
         auto fog = std::make_unique<DS_FogConstructor>();
         fog->maxDriftX = inf;
         fog->maxDriftY = -inf;
         return fog;
       }},
      {"flow at NaN speed",
       [] {
         auto flow = std::make_unique<DS_FlowConstructor>();
         flow->flowSpeed = nan;
         // The flow vectors are worked out from the NaN speed before any sprite exists.
         flow->UpdateFlowVectors(30);
         return flow;
       }},
      {"pulse at NaN rate",
       [] {
         auto sparkle = std::make_unique<DS_SparkleConstructor>();
         sparkle->pulseRate = nan;
         return sparkle;
       }},
      {"pulse between infinite limits",
       [] {
         auto sparkle = std::make_unique<DS_SparkleConstructor>();
         sparkle->pulseRate = 2;
         sparkle->pulseMin = inf;
         sparkle->pulseMax = nan;
         return sparkle;
       }},
      {"scale up to infinity",
       [] {
         auto sparkle = std::make_unique<DS_SparkleConstructor>();
         sparkle->scaleMax = inf;
         return sparkle;
       }},
      {"discharge from a NaN point",
       [] {
         auto discharge = std::make_unique<DS_DischargeFXConstructor>();
         discharge->p0.Set(D3DXVECTOR3(nan, 10, 0));
         discharge->p1.Set(D3DXVECTOR3(inf, 90, 0));
         return discharge;
       },
       nullptr,
       [](DS_ParticleSystemCtrl& object, std::vector<SpriteParticle>&) {
         // PrepareDraw runs before each step, carrying the non-finite points into the discharge's
         // own state.
         static_cast<DS_DischargeFXConstructor&>(object).PrepareDraw();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<DS_ParticleSystemCtrl> object = c.make();
    // Every case gets size 20 and 6 sprites. BindCount makes the sprites from that count.
    object->size.Set(20);
    object->count.Set(6);
    ParticleGeomArray mesh(object.get());
    mesh.BindCount();
    std::vector<SpriteParticle>& sprites = mesh.Sprites();
    ASSERT_EQ(sprites.size(), 6u);
    if (c.prepare) c.prepare(*object, sprites);
    // Four corners per sprite. The same strip cursor carries over from frame to frame.
    std::vector<DX_V::PCT> vertices(4 * sprites.size());
    StripCursor strip;
    for (int frame = 0; frame < 12; ++frame) {
      if (c.frame) c.frame(*object, sprites);
      // Frame times run 0, 0.25, and so on up to 2.75 s.
      mesh.StepSprites(0.25f * static_cast<float>(frame));
      for (const SpriteParticle& sprite : sprites) {
        ASSERT_TRUE(Finite(sprite.position)) << "frame " << frame;
        ASSERT_TRUE(Finite(sprite.axisU) && Finite(sprite.axisV)) << "frame " << frame;
        ASSERT_TRUE(std::isfinite(sprite.halfWidth) && std::isfinite(sprite.halfHeight)) << "frame " << frame;
        ASSERT_TRUE(std::isfinite(sprite.pulse)) << "frame " << frame;
      }
      WriteSpriteVertices(vertices.data(), sprites.data(), static_cast<uint32_t>(sprites.size()), *object,
                          strip);
      for (const DX_V::PCT& v : vertices)
        ASSERT_TRUE(Finite(D3DXVECTOR3(v.x, v.y, v.z))) << "frame " << frame;
    }
  }
}

// Sprites grown or moved past the float range still write finite corners.
TEST_F(SpriteFamilyTest, SpritesPastTheFloatRangeWriteFiniteCorners) {
  DS_SparkleConstructor sparkle;
  SpriteParticle sprites[3] = {Sprite(sparkle, 10, 10), Sprite(sparkle, 10, 10), Sprite(sparkle, 10, 10)};
  // The three sprites hold an infinite width; an x that overflows when 3e38 + 3e38 is added; and a
  // huge lean combined with a huge negative height.
  sprites[0].halfWidth = INFINITY;
  sprites[1].position.x = 3e38f;
  sprites[1].halfWidth = 3e38f;
  sprites[2].axisV = D3DXVECTOR3(3e38f, 1, 0);
  sprites[2].halfHeight = -3e38f;
  DX_V::PCT vertices[12];
  StripCursor strip;
  WriteSpriteVertices(vertices, sprites, 3, sparkle, strip);
  for (const DX_V::PCT& v : vertices) EXPECT_TRUE(Finite(D3DXVECTOR3(v.x, v.y, v.z)));
  // vertices[4] is the second sprite's first corner. Its x overflowed and is written as 0, while
  // its y stays 10 + 5 = 15 from the half height of 5.
  EXPECT_EQ(vertices[4].x, 0.0f) << "a corner past the range lies at 0";
  EXPECT_EQ(vertices[4].y, 15.0f) << "its finite coordinates stay";
}

}  // namespace
