/*
 * Tests the shared sprite base on the fixture's 200 by 100 scene. The view rectangle keeps each
 * edge both as pixels and as a fraction of the scene, and a pixel edit updates the fraction while
 * a resize rebuilds the pixels. Two clocks advance from the time input: the frame clock at the
 * frame speed and the animation clock at the speed percentage. Colour, preview, frame and count
 * helpers are checked next. The last tests cover SpriteParticle, the per-sprite record, which
 * takes its size, scale, pulse and edge tests from its owner.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "sprite_fixtures.h"

namespace {

using namespace sprite_fixtures;

using ViewRectTest = SceneTest;
using SpriteBaseTest = SceneTest;

// Returns the pixel edges in the order left, right, top, bottom.
std::vector<int> Pixels(const DS_ViewObjCtrl& view) {
  return {view.viewRect.left.Value(), view.viewRect.right.Value(), view.viewRect.top.Value(),
          view.viewRect.bottom.Value()};
}

// Each Set also updates the matching fraction, as PixelEditsSetTheFractions shows.
void SetViewPixels(DS_ViewObjCtrl& view, int left, int right, int top, int bottom) {
  view.viewRect.left.Set(left);
  view.viewRect.right.Set(right);
  view.viewRect.top.Set(top);
  view.viewRect.bottom.Set(bottom);
}

// ---- the view rectangle ------------------------------------------------------------------

TEST_F(ViewRectTest, TheDefaultFractionsCoverTheSceneWhateverItsSize) {
  TestSprites sprites;
  // The fixture's scene is 200 by 100, and the default fractions of 0 and 1 cover all of it.
  EXPECT_EQ(Pixels(sprites), (std::vector<int>{0, 200, 0, 100}));
  document->Frame().width = 400;
  document->Frame().height = 300;
  // The sync rebuilds the pixels from the unchanged fractions, so 1.0 now means 400 and 300.
  sprites.SyncViewRectPixels();
  EXPECT_EQ(Pixels(sprites), (std::vector<int>{0, 400, 0, 300}));
  EXPECT_EQ(sprites.viewRight, 1.0f);
  EXPECT_EQ(sprites.viewBottom, 1.0f);
}

TEST_F(ViewRectTest, PixelEditsSetTheFractions) {
  TestSprites sprites;
  SetViewPixels(sprites, 50, 150, 10, 90);
  // 50/200 = 0.25 and 150/200 = 0.75 across, and 10/100 = 0.1 and 90/100 = 0.9 down.
  EXPECT_EQ(sprites.viewLeft, 0.25f);
  EXPECT_EQ(sprites.viewRight, 0.75f);
  EXPECT_EQ(sprites.viewTop, 0.1f);
  EXPECT_EQ(sprites.viewBottom, 0.9f);
  const ViewEdges e = sprites.Edges();
  EXPECT_EQ((std::vector<float>{e.left, e.right, e.top, e.bottom}), (std::vector<float>{50, 150, 10, 90}));

  QuadCorners quad;
  sprites.GetViewQuad(quad);
  // The corner order is left-bottom, left-top, right-bottom, right-top.
  const float expected[4][2] = {{50, 90}, {50, 10}, {150, 90}, {150, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad.corners[i].x, expected[i][0]) << i;
    EXPECT_EQ(quad.corners[i].y, expected[i][1]) << i;
    EXPECT_EQ(quad.corners[i].z, 1.0f) << "z keeps the record's default";
  }

  // Without a scene size a pixel edit leaves the fraction.
  document->Frame().width = 0;
  sprites.viewRect.left.Set(20);
  // The fraction stays 0.25 rather than being divided by the zero width.
  EXPECT_EQ(sprites.viewLeft, 0.25f);
}

TEST_F(ViewRectTest, ACopyTakesItsFractionsFromItsTruncatedPixelsAndStartsItsFrameClock) {
  TestSprites sprites;
  sprites.viewLeft = 0.3337f;  // 66.74 pixels
  sprites.frameTime = 5;
  sprites.lastFrameInput = 4;
  sprites.speed.clockTime = 3;
  TestSprites copy(sprites);
  // 0.3337 × 200 = 66.74 is truncated to 66 pixels, and 66/200 gives the copy's fraction 0.33; the
  // original keeps 0.3337.
  EXPECT_EQ(copy.viewRect.left.Value(), 66);
  EXPECT_EQ(copy.viewLeft, 0.33f);
  EXPECT_EQ(sprites.viewLeft, 0.3337f);
  // The copy's frame clock starts from zero, while its animation clock carries over.
  EXPECT_EQ(copy.frameTime, 0.0f);
  EXPECT_EQ(copy.lastFrameInput, 0.0f);
  EXPECT_EQ(copy.AnimTime(), 3.0f) << "the animation clock is copied";

  copy.viewRect.right.Set(100);
  EXPECT_EQ(copy.viewRight, 0.5f);
  // Editing the copy's pixels leaves the original's fractions alone.
  EXPECT_EQ(sprites.viewRight, 1.0f) << "the copy's pixels are its own";
}

TEST_F(ViewRectTest, RandomPointsLieInTheViewOrItsInset) {
  TestSprites sprites;
  SetViewPixels(sprites, 40, 120, 20, 60);
  // Seeding twice replays the same sequence: the first rand is used for x and the second for y.
  std::srand(9);
  const float rx = std::rand() / 32767.0f, ry = std::rand() / 32767.0f;
  std::srand(9);
  const D3DXVECTOR3 p = sprites.RandomPointInView();
  // Width 120 − 40 = 80 and height 60 − 20 = 40, each scaled by rand/32767 and added to the near
  // edge.
  EXPECT_FLOAT_EQ(p.x, 40 + rx * 80);
  EXPECT_FLOAT_EQ(p.y, 20 + ry * 40);
  EXPECT_EQ(p.z, 0.0f);
  std::srand(9);
  const D3DXVECTOR3 inset = sprites.RandomPointInViewInset(10, 5);
  // The inset moves in by 10 on each side across, giving 50 to 110 (width 60), and by 5 down,
  // giving 25 to 55 (height 30).
  EXPECT_FLOAT_EQ(inset.x, 50 + rx * 60);
  EXPECT_FLOAT_EQ(inset.y, 25 + ry * 30);

  // A view of no width puts every point on one line, and still draws for x.
  sprites.viewRect.right.Set(40);
  std::srand(9);
  const D3DXVECTOR3 line = sprites.RandomPointInView();
  EXPECT_EQ(line.x, 40.0f);
  // y still uses the second rand, which shows that the x draw was consumed even though the width
  // is zero.
  EXPECT_FLOAT_EQ(line.y, 20 + ry * 40);
}

// ---- the clocks --------------------------------------------------------------------------

TEST_F(SpriteBaseTest, ClocksStepByTheCappedTimeAtTheirRates) {
  struct Case {
    const char* what;
    unsigned int frameSpeed, speedPercent;
    float from, to;
    float frameStep, animStep;
  };
  // The frame step is the elapsed time, taken as a magnitude and capped at 0.2 s, times
  // frameSpeed/50, so 100 doubles 0.1 to 0.2; the animation step is the elapsed time times
  // speed/100, so 250 % turns 0.1 into 0.25, and it is 0 when time goes backwards.
  const Case cases[] = {
      {"a tenth", 50, 100, 0, 0.1f, 0.1f, 0.1f},
      {"capped", 50, 100, 1, 6, 0.2f, 0.2f},
      {"backwards: the frame clock steps forward, the animation clock restarts", 50, 100, 2, 1.9f, 0.1f, 0},
      {"far backwards", 50, 100, 3, 1, 0.2f, 0},
      {"frame speed 0", 0, 100, 0, 0.1f, 0, 0.1f},
      {"frame speed 100", 100, 100, 0, 0.1f, 0.2f, 0.1f},
      {"speed 0 %", 50, 0, 0, 0.1f, 0.1f, 0},
      {"speed 250 %", 50, 250, 0, 0.1f, 0.1f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSprites s;
    s.frameSpeed.Set(c.frameSpeed);
    s.speed.Set(c.speedPercent);
    s.lastFrameInput = c.from;
    // Both clocks start from the same last input, so the two steps see the same elapsed time.
    s.speed.lastTime = c.from;
    s.StepClocks(c.to);
    EXPECT_FLOAT_EQ(s.frameStep, c.frameStep);
    EXPECT_FLOAT_EQ(s.frameTime, c.frameStep);
    EXPECT_EQ(s.lastFrameInput, c.to);
    EXPECT_FLOAT_EQ(s.AnimStep(), c.animStep);
    EXPECT_FLOAT_EQ(s.AnimTime(), c.animStep);
    EXPECT_EQ(s.LastAnimInput(), c.to);
  }
}

TEST_F(SpriteBaseTest, TheFirstStepCountsFromTimeZeroAndRestartClearsOnlyTheFrameClock) {
  TestSprites s;
  // A fresh sprite's last input is 0, so its first step at 0.15 is a whole 0.15 on both clocks.
  s.StepClocks(0.15f);
  EXPECT_FLOAT_EQ(s.frameStep, 0.15f);
  EXPECT_FLOAT_EQ(s.AnimStep(), 0.15f);
  s.Restart();
  EXPECT_EQ(s.frameTime, 0.0f);
  EXPECT_EQ(s.frameStep, 0.0f);
  EXPECT_EQ(s.lastFrameInput, 0.0f);
  // Restart leaves the animation clock at the 0.15 it has already reached.
  EXPECT_FLOAT_EQ(s.AnimTime(), 0.15f);
}

// ---- the base operations -----------------------------------------------------------------

TEST_F(SpriteBaseTest, TheBaseTestComparesSigned) {
  TestSprites s;
  // -5 fails, so the comparison is signed and does not wrap to a large unsigned value; the pass
  // boundary lies between 10 and 11.
  for (const auto& [value, result] : {std::pair{-5, false}, {10, false}, {11, true}})
    EXPECT_EQ(s.TestValue(&value), result) << value;
}

TEST_F(SpriteBaseTest, ColoursTakeTheAlphaByteAndTheTimelinesValue) {
  TestSprites s;
  s.colour.Set(0x00336699);
  s.transparency.Set(20);
  // Transparency 20 % leaves 255 × 0.8 = 204 = 0xCC, and the stored bytes 33 66 99 come out in
  // reverse order below the alpha.
  EXPECT_EQ(s.SpriteColour(1), 0xCC996633u) << "alpha 204, then red, green, blue";
  // The pulse scales the alpha: 204 × 0.5 = 102 = 0x66, clamped to 0 to 255 at either end.
  EXPECT_EQ(s.SpriteColour(0.5f), 0x66996633u);
  EXPECT_EQ(s.SpriteColour(1.5f), 0xFF996633u) << "a pulse above 1 saturates";
  EXPECT_EQ(s.SpriteColour(-1), 0x00996633u);

  UseFixedTimeline(s.timing, 0.5f);
  // The fixed timeline value of 0.5 halves alpha 0xC8 (200) to 0x64 (100) and leaves the colour
  // bytes unchanged.
  EXPECT_EQ(s.ScaleAlpha(0xC8123456), 0x64123456u);
  EXPECT_EQ(s.WeighAlphaInOpacityMode(0xC8123456), 0xC8123456u) << "timing mode 0";
  s.timing.applyMode.Set(1);
  EXPECT_EQ(s.WeighAlphaInOpacityMode(0xC8123456), 0x64123456u);
}

TEST_F(SpriteBaseTest, PreviewAndImageLinksShowThePicture) {
  TestSprites s;
  s.image = DS_ImageFileLink(FileLinkKey{L"p.dds", 3});
  s.textureMode = 2;
  s.colour.Set(0x00102030);
  // The frame width is 1/frameCount, and a stored 0 gives a width of 1.0 instead of dividing by
  // zero.
  for (const auto& [frames, width] : {std::pair{4u, 0.25f}, {0u, 1.0f}}) {
    s.frameCount = frames;
    PreviewImage record;
    record.extra = 9;
    s.GetPreviewImage(record, false);
    EXPECT_EQ(record.image, &s.image);
    EXPECT_EQ(record.mode, 2u);
    // The record's extra field is cleared, whatever it held before.
    EXPECT_EQ(record.extra, 0u);
    EXPECT_EQ(record.frameWidth, width);
  }
  std::vector<ImageLinkRecord> links;
  s.CollectImageLinks(links);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].image.Value(), s.image.Value());
  EXPECT_EQ(links[0].colour, 0x00102030u);
}

TEST_F(SpriteBaseTest, StripFramesFollowEachOtherAndAStoredZeroCountsAsOne) {
  TestSprites s;
  s.frameCount = 3;
  // Frames wrap around, so (2 + 1) mod 3 gives 0; with a frame count of 0 the sprite always stays
  // on frame 0.
  EXPECT_EQ(s.NextFrame(0), 1u);
  EXPECT_EQ(s.NextFrame(2), 0u);
  s.frameCount = 0;
  EXPECT_EQ(s.NextFrame(0), 0u);
  s.count.Set(0xFFFFFFFF);
  // Even the largest stored count gives no more than 65536 sprites.
  EXPECT_EQ(s.GetParticleCount(), 65536) << "the sprite cap";
}

// ---- the sprite record -------------------------------------------------------------------

TEST_F(SpriteBaseTest, ASpriteIsSizedForItsPictureFrame) {
  struct Case {
    float aspect;
    bool strip;
    uint32_t frames;
    float halfWidth, halfHeight, frameAspect;
  };
  // Size 40 × scale 0.5 = 20, so the longer half-side is 10 and the other is scaled by the aspect.
  // Aspect 0.5 gives 10 by 5 and aspect 2 gives 5 by 10. A strip of 4 makes each frame's aspect
  // 0.5 × 4 = 2, which gives 5 by 10.
  const Case cases[] = {
      {0.5f, false, 4, 10, 5, 0.5f}, {2, false, 1, 5, 10, 2},      {1, false, 1, 10, 10, 1},
      {0.5f, true, 4, 5, 10, 2},     {0.5f, true, 0, 10, 5, 0.5f},  // a stored 0 counts as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aspect << (c.strip ? " strip of " : " frames ") << c.frames);
    TestSprites s;
    s.size.Set(40);
    s.scaleMin = s.scaleMax = 0.5f;
    s.stripAnimation = c.strip;
    s.frameCount = c.frames;
    const SpriteParticle sprite(s, c.aspect);
    EXPECT_EQ(sprite.scale, 0.5f);
    EXPECT_EQ(sprite.halfWidth, c.halfWidth);
    EXPECT_EQ(sprite.halfHeight, c.halfHeight);
    EXPECT_EQ(sprite.aspect, c.frameAspect);
    EXPECT_EQ(sprite.position, D3DXVECTOR3(100, 100, 0));
    EXPECT_EQ(sprite.axisU, D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(sprite.axisV, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(sprite.holder, -1);
  }
}

TEST_F(SpriteBaseTest, ASpriteDrawsItsScaleThenItsPulseSign) {
  TestSprites s;
  s.scaleMin = 1;
  s.scaleMax = 3;
  s.pulseRate = 0.4f;
  s.colour.Set(0x00336699);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::srand(seed);
    // The scale is drawn first, from scaleMin to scaleMax; the second draw's parity sets the pulse
    // sign, with odd giving the negative rate.
    const float scale = 1 + std::rand() / 32767.0f * 2;
    const float rate = std::rand() % 2 ? -0.4f : 0.4f;
    std::srand(seed);
    const SpriteParticle sprite(s, 1);
    EXPECT_FLOAT_EQ(sprite.scale, scale);
    EXPECT_EQ(sprite.pulseVelocity, rate);
    // Each sprite starts at full pulse, so its colour takes the full alpha 0xFF.
    EXPECT_EQ(sprite.pulse, 1.0f);
    EXPECT_EQ(sprite.colour, 0xFF996633u);
  }
}

TEST_F(SpriteBaseTest, ThePulseBouncesBetweenItsLimits) {
  struct Case {
    const char* what;
    float pulse, velocity, min, max;
    bool reinit;
    float pulseAfter, velocityAfter;
    int placed;
  };
  // The pulse moves by velocity × frameStep, so 0.5 + 1 × 0.1 = 0.6. Passing a limit clamps it
  // there and reverses the velocity: 0.95 goes to 1 and 0.05 goes to 0. With min equal to max the
  // velocity just flips each step.
  const Case cases[] = {
      {"within", 0.5f, 1, 0, 1, true, 0.6f, 1, 0},
      {"above", 0.95f, 1, 0, 1, true, 1, -1, 0},
      {"below, placed anew", 0.05f, -1, 0, 1, true, 0, 1, 1},
      {"below", 0.05f, -1, 0, 1, false, 0, 1, 0},
      {"pinned going up", 0.5f, 1, 0.5f, 0.5f, false, 0.5f, -1, 0},
      {"pinned going down", 0.5f, -1, 0.5f, 0.5f, false, 0.5f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSprites s;
    s.pulseMin = c.min;
    s.pulseMax = c.max;
    s.frameStep = 0.1f;
    SpriteParticle sprite(s, 1);
    // placed counts re-placements through init; only the below-limit case with reinit set makes
    // one.
    s.init = [](SpriteParticle& placed) { placed.pulse = 0.7f; };
    sprite.pulse = c.pulse;
    sprite.pulseVelocity = c.velocity;
    sprite.StepPulse(s, c.reinit);
    EXPECT_FLOAT_EQ(sprite.pulse, c.pulseAfter);
    EXPECT_EQ(sprite.pulseVelocity, c.velocityAfter);
    EXPECT_EQ(s.placed, c.placed);
  }
}

TEST_F(SpriteBaseTest, EdgeTestsPlaceASpriteAgainstTheView) {
  // The scene is 200 wide and 100 high, and y grows downwards.
  TestSprites s;  // the whole 200 x 100 scene
  struct Case {
    float x, y, halfWidth, halfHeight;
    // left of, right of, below, above; crosses top, bottom, left, right
    bool tests[8];
  };
  // Each edge is the position ± |halfWidth| or |halfHeight|, so the mirrored width tests the same
  // as +10. x = -11 gives a right edge of -1, left of the view; x = -9 reaches 1 and only crosses.
  // A sprite wholly outside the view still counts as crossing that edge. y = 111 puts the top at
  // 101, below the 100-high view.
  const Case cases[] = {
      {100, 50, 10, 10, {false, false, false, false, false, false, false, false}},
      {-11, 50, 10, 5, {true, false, false, false, false, false, true, false}},
      {-9, 50, 10, 5, {false, false, false, false, false, false, true, false}},
      {-11, 50, -10, 5, {true, false, false, false, false, false, true, false}},  // mirrored
      {211, 50, 10, 5, {false, true, false, false, false, false, false, true}},
      {195, 50, 10, 5, {false, false, false, false, false, false, false, true}},
      {100, 111, 5, 10, {false, false, true, false, false, true, false, false}},
      {100, 95, 5, 10, {false, false, false, false, false, true, false, false}},
      {100, -11, 5, 10, {false, false, false, true, true, false, false, false}},
      {100, 5, 5, 10, {false, false, false, false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    SpriteParticle sprite(s, 1);
    sprite.position = D3DXVECTOR3(c.x, c.y, 0);
    sprite.halfWidth = c.halfWidth;
    sprite.halfHeight = c.halfHeight;
    const bool got[8] = {sprite.IsLeftOfView(s), sprite.IsRightOfView(s), sprite.IsBelowView(s),
                         sprite.IsAboveView(s),  sprite.CrossesTop(s),    sprite.CrossesBottom(s),
                         sprite.CrossesLeft(s),  sprite.CrossesRight(s)};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.tests[i]) << "test " << i << " at " << c.x << ", " << c.y;
  }
}

}  // namespace
