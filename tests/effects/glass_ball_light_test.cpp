/*
 * Checks DS_GlassBallLight across its stored form, the free functions behind its maps and camera,
 * and its drawing. Reading tests build bytes with GlassBallBytes and read them through ReadWhole,
 * which checks that the reader stops at a sentinel; saving must reproduce the bytes. Map tests
 * trace single texels, mask alphas, gradient rows, the ball square and the swing curve. Motion
 * tests follow the phase that all balls share through MotionPhase. Device tests install a
 * configured ball over a picture with UseBall, draw frames at 0.05 s steps and check pixels,
 * buffer locks and allocations.
 */
#include "effects/lights/glass_ball_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "lights/light_archive.h"
#include "lights/light_frames.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/lock_recorder.h"
#include "support/writing_stream.h"

namespace {

using namespace light_archive;

// ---- the stored form ----------------------------------------------------------------------

ArchiveWriter GlassBallBytes(int version, unsigned int swing) {
  // Field order: four image links with ids, the swing speed, the position pair, size and depth,
  // five flags, two gradient colours, then the parent block.
  ArchiveWriter w;
  w.Block(L"DS_GlassBallLight", version);
  w.WString(L"one.png").Int64(1).WString(L"two.png").Int64(2).WString(L"three.png").Int64(3);
  w.WString(L"back.png").Int64(4);
  w.UInt(swing).Int(-7).Int(9).UInt(80).UInt(40);
  w.Int(0).Int(2).Int(3).Int(1).Int(2);
  w.Int(0x112233).Int(0x445566);
  ParentBlock(w);
  return w;
}

using GlassBallReadTest = LightReadTest;

// Each field reads back the value written in its place. The picture link "sky.png" comes from the
// parent block.
TEST_F(GlassBallReadTest, EveryFieldReadsInItsPlace) {
  const auto ball = ReadWhole<DS_GlassBallLight>(GlassBallBytes(2, 40).bytes());
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->firstOverlay.Value().name, L"one.png");
  EXPECT_EQ(ball->secondOverlay.Value().name, L"two.png");
  EXPECT_EQ(ball->thirdOverlay.Value().name, L"three.png");
  EXPECT_EQ(ball->backgroundImage.Value().name, L"back.png");
  EXPECT_EQ(ball->backgroundImage.Value().id, 4);
  EXPECT_EQ(ball->swingSpeed.Value(), 40u);
  // Stored 40 scales to 1.2, which matches the 0.99 of the default 33 noted in the motion test.
  EXPECT_FLOAT_EQ(ball->swingSpeed.ScaledValue(), 1.2f);
  EXPECT_EQ(ball->ballPosition.Value(), std::make_pair(-7, 9));
  EXPECT_EQ(ball->ballSize.Value(), 80u);
  EXPECT_EQ(ball->ballDepth.Value(), 40u);
  const int flags[] = {ball->showFirstOverlay.Value(), ball->showSecondOverlay.Value(),
                       ball->showThirdOverlay.Value(), ball->frameMode.Value(),
                       ball->backgroundMotion.Value()};
  const int expected[] = {0, 2, 3, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], expected[i]) << "flag " << i;
  EXPECT_EQ(ball->gradientTop.Value(), 0x112233u);
  EXPECT_EQ(ball->gradientBottom.Value(), 0x445566u);
  EXPECT_EQ(ball->imageLink.Value().name, L"sky.png");
}

TEST_F(GlassBallReadTest, TheFirstVersionRescalesTheSwingSpeed) {
  struct Case {
    int version;
    unsigned int stored, read;
  };
  // Version 1 rescales on reading: stored 0 becomes 33 and 30 becomes 53. Version 2 keeps the
  // stored value.
  for (const Case& c : {Case{1, 0, 33}, Case{1, 30, 53}, Case{2, 0, 0}, Case{2, 30, 30}}) {
    const auto ball = ReadWhole<DS_GlassBallLight>(GlassBallBytes(c.version, c.stored).bytes());
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->swingSpeed.Value(), c.read) << "version " << c.version << ", stored " << c.stored;
  }
}

// Saving must reproduce the version-2 bytes exactly. Every prefix of both versions is then read to
// show that a cut stream ends the read.
TEST_F(GlassBallReadTest, SaveWritesWhatLoadReadsAndCutsLoad) {
  const std::vector<uint8_t> bytes = GlassBallBytes(2, 40).bytes();
  const auto ball = ReadWhole<DS_GlassBallLight>(bytes);
  ASSERT_TRUE(ball);
  EXPECT_EQ(SavedBytes(*ball), bytes);
  ReadEveryCut(bytes);
  ReadEveryCut(GlassBallBytes(1, 30).bytes());
}

// ---- the maps and the camera ----------------------------------------------------------------

TEST(GlassBallMapsTest, CameraValues) {
  struct Case {
    unsigned int size, depth;
    float tY, sx;
    float distance, c2, c3, c4;
  };
  const Case cases[] = {
      {100, 0, 1.0f, 1.0f, -600.0f, 1.5645f, 0.0f, 0.125f},
      {0, 100, 0.5f, 2.0f, -2400.0f, 0.606375f, 0.09f, 0.1875f},
      {100, 0, 0.0f, 1.0f, -600.0f, 0.40425f, 0.0f, 0.125f},  // no scale: the distance stays finite
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "S " << c.size << ", D " << c.depth << ", tY " << c.tY);
    // In the cases, depth 100 moves the distance from -600 to -2400. The sx and tY values change
    // c2.
    const BallCamera camera = BallCamera::For(c.size, c.depth, c.tY, c.sx);
    EXPECT_NEAR(camera.distance, c.distance, 1e-3f);
    EXPECT_NEAR(camera.c2, c.c2, 1e-5f);
    EXPECT_NEAR(camera.c3, c.c3, 1e-6f);
    EXPECT_NEAR(camera.c4, c.c4, 1e-6f);
  }
}

TEST(GlassBallMapsTest, BumpTexels) {
  struct Case {
    int x, y;
    int16_t u, v;
  };
  const Case cases[] = {
      {127, 128, -63, 63},   // just left of the top: rising to the right, falling below
      {0, 128, -24580, 0},   // the rim: the neighbour rises steeply
      {128, 0, 0, -24580},   // the top rim, downwards
      {255, 128, 0, 0},      // the last column compares with itself
      {250, 10, 0, 0},       // outside the hemisphere
      {140, 128, 1594, 63},  // falling off to the right
  };
  for (const Case& c : cases) {
    // u and v start at 1, so a texel that writes nothing fails the zero cases.
    int16_t u = 1, v = 1;
    BumpTexel(c.x, c.y, &u, &v);
    EXPECT_EQ(u, c.u) << "(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(v, c.v) << "(" << c.x << ", " << c.y << ")";
  }
  // A map of kBumpSide rows at pitch 1024, plus four spare bytes that must stay 0. Texel (127,
  // 128) lies at 128 · 1024 + 4 · 127, with U in its first two bytes.
  std::vector<uint8_t> map(kBumpSide * 1024 + 4);
  WriteBumpMap(map.data(), 1024);
  int16_t stored[2];
  std::memcpy(stored, &map[128 * 1024 + 4 * 127], sizeof stored);
  EXPECT_EQ(stored[0], -63) << "U in the low half";
  EXPECT_EQ(map.back(), 0) << "rows stay within their pitch";
}

TEST(GlassBallMapsTest, MaskAndGradient) {
  // On the axes, alpha turns from 0 to 255 between 508 and 509 pixels from the centre 512. On the
  // diagonal, 360 · √2 ≈ 509.1 lies outside and 359 · √2 ≈ 507.7 inside.
  EXPECT_EQ(MaskAlpha(512 + 508, 512), 0);
  EXPECT_EQ(MaskAlpha(512 + 509, 512), 255);
  EXPECT_EQ(MaskAlpha(512, 512 - 508), 0);
  EXPECT_EQ(MaskAlpha(512, 512 - 509), 255);
  EXPECT_EQ(MaskAlpha(512 + 360, 512 + 360), 255) << "beyond the radius on the diagonal";
  EXPECT_EQ(MaskAlpha(512 + 359, 512 + 359), 0);

  // COLORREF red in the low byte; ARGB red at bit 16, alpha 0.
  const unsigned long top = 0x0000FF10, bottom = 0x00FF0010;  // red 0x10, green 0xFF -> 0, blue 0 -> 0xFF
  EXPECT_EQ(GradientRow(top, bottom, 0), 0x0010FF00u);
  EXPECT_EQ(GradientRow(top, bottom, 255), 0x001000FFu);
  EXPECT_EQ(GradientRow(top, bottom, 100), 0x00109B64u) << "each channel truncated: 255 - 100 = 155, 100";
}

TEST(GlassBallMapsTest, SquareAndSwing) {
  DX_V::PT2 square[4];
  WriteBallSquare(square);
  EXPECT_EQ(square[0].x, -250.0f);
  EXPECT_EQ(square[0].y, -250.0f);
  EXPECT_EQ(square[3].x, 250.0f);
  EXPECT_EQ(square[3].y, 250.0f);
  EXPECT_EQ(square[0].v, 1.0f) << "the bottom of the square is the bottom of the picture";
  EXPECT_EQ(square[2].u2, 1.0f);
  EXPECT_EQ(square[1].v2, 0.0f);

  // The pairs fit a triangle wave of period 2: 1 at phase 0, -1 at phase 1, linear in between
  // (0.25 gives 0.5), negative phases included.
  const std::pair<float, float> swings[] = {{0.0f, 1.0f}, {0.5f, 0.0f},  {1.0f, -1.0f}, {1.5f, 0.0f},
                                            {2.0f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.5f}};
  for (const auto& [phase, swing] : swings) EXPECT_NEAR(SwingValue(phase), swing, 1e-6f) << "phase " << phase;
}

TEST(GlassBallMotionTest, ThePhaseFollowsTheSharedClock) {
  DS_GlassBallLight ball;  // swing speed 0.99
  // The first Advance sets the start of the shared clock. Each later call moves the phase by the
  // time difference × 0.99 × 0.0625, backwards as well.
  ball.Advance(10.0f);
  const float start = DS_GlassBallLight::MotionPhase();
  ball.Advance(12.0f);
  EXPECT_NEAR(DS_GlassBallLight::MotionPhase() - start, 2.0f * 0.99f * 0.0625f, 1e-5f);
  EXPECT_NEAR(ball.Swing(), SwingValue(DS_GlassBallLight::MotionPhase()), 1e-6f);

  ball.Advance(11.0f);
  EXPECT_NEAR(DS_GlassBallLight::MotionPhase() - start, 0.99f * 0.0625f, 1e-5f) << "time going back";

  DS_GlassBallLight other;
  other.Advance(13.0f);
  EXPECT_NEAR(DS_GlassBallLight::MotionPhase() - start, 3.0f * 0.99f * 0.0625f, 1e-5f)
      << "a second ball goes on from the shared time";

  const float before = DS_GlassBallLight::MotionPhase();
  // With motion 0 the phase stays where it is and the swing is 0.
  ball.backgroundMotion.Value() = 0;
  ball.Advance(20.0f);
  EXPECT_EQ(ball.Swing(), 0.0f);
  EXPECT_EQ(DS_GlassBallLight::MotionPhase(), before) << "still: the phase stays";

  ball.backgroundMotion.Value() = 1;
  // A NaN time must not change the shared phase.
  ball.Advance(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(DS_GlassBallLight::MotionPhase(), before) << "a NaN clock leaves the phase";
  EXPECT_EQ(ball.Swing(), 0.0f) << "scrolling does not swing";
}

// ---- on the device ------------------------------------------------------------------------

class GlassBallTest : public LightFramesTest {
 protected:
  // A ball without overlays over `picture`, its gradient green over blue and its background
  // image grey.
  template <class Ball = DS_GlassBallLight>
  Ball& UseBall(int frameMode, int motion, const DS_ImageFileLink& picture) {
    auto made = std::make_unique<Ball>();
    Ball& ball = *made;
    ball.frameMode.Value() = frameMode;
    ball.backgroundMotion.Value() = motion;
    ball.showFirstOverlay.Value() = 0;
    ball.showSecondOverlay.Value() = 0;
    ball.gradientTop.Value() = 0x00FF00;
    ball.gradientBottom.Value() = 0xFF0000;
    ball.backgroundImage = StorePicture(8, 8, 0xFF808080);
    // Assigning `light` replaces and destroys any ball set up earlier in the same test.
    light = std::move(made);
    ShowPicture(picture);
    return ball;
  }
};

// True for colours with no red but some green or blue. The gradient is green over blue, while the
// picture's left half is red.
bool Gradient(uint32_t rgb) { return (rgb & 0xFF0000) == 0 && (rgb & 0x00FFFF) != 0; }

TEST_F(GlassBallTest, ThePictureInTheBallOverTheGradient) {
  const std::string missing = MissingBumpSupport(device());
  // The ball bends its picture with fixed-function stages, so devices without them skip this test.
  if (!missing.empty()) GTEST_SKIP() << "this device lacks " << missing;
  UseBall(0, 0, TwoColours(64, 32));
  const Pixels pixels = Frames(3);
  // The 32 x 32 ball square stands in the middle of the 64 x 32 view.
  ExpectPixels(pixels, {{24, 16, 0xFF0000, "the picture's left half left of the ball's centre"},
                        {40, 16, 0x0000FF, "its right half to the right"},
                        {18, 16, 0x0000FF, "the rim bends the far side in"},
                        {45, 16, 0xFF0000, "on both sides"}});
  for (const auto& [x, y] : {std::pair<UINT, UINT>{4, 16}, {18, 1}, {60, 30}})
    EXPECT_TRUE(Gradient(pixels.RgbAt(x, y))) << x << ", " << y << ": " << std::hex << pixels.RgbAt(x, y);
  // The top gradient colour is green, so green is stronger near the top row than near the bottom.
  EXPECT_GT(pixels.RgbAt(4, 2) & 0xFF00, pixels.RgbAt(4, 29) & 0xFF00) << "green on top";
}

TEST_F(GlassBallTest, TheFrameModeBarsFrameTheLetterboxedSquare) {
  // A square picture lies in x 16..48 of the 64 x 32 view.
  UseBall(1, 0, StorePicture(64, 64, 0xFFFF0000));
  const Pixels framed = Frames(3);
  ExpectPixels(framed, {{4, 16, 0x000000, "the margin"},
                        {16, 16, 0x000000, "the left bar reaches one pixel into the picture"},
                        {24, 0, 0x000000, "the top bar, one pixel high"},
                        {20, 2, 0x808080, "the background image outside the circle"},
                        {32, 16, 0xFF0000, "the picture inside"}});

  // Without the frame the view is activated filled: the ball grows over the whole picture.
  UseBall(0, 0, StorePicture(64, 64, 0xFFFF0000));
  ExpectPixels(Frames(3),
               {{16, 16, 0xFF0000, "no bar"}, {24, 0, 0xFF0000, "no bar"}, {4, 16, 0x000000, "the margin"}});
}

TEST_F(GlassBallTest, AMissingOverlayIsLeftOut) {
  DS_GlassBallLight& ball = UseBall(1, 0, StorePicture(64, 64, 0xFFFF0000));
  ball.showThirdOverlay.Value() = 1;
  ball.thirdOverlay = DS_ImageFileLink(L"missing.png");
  // The overlay settings change after device objects exist, so they are restored again to make the
  // ball load the missing link.
  ball.RestoreDeviceObjects();
  ExpectPixels(Frames(2), {{32, 16, 0xFF0000, "the picture, not an empty square"}});
}

TEST_F(GlassBallTest, AResetKeepsTheBall) {
  UseBall(1, 3, StorePicture(64, 64, 0xFFFF0000));
  Frames(2);
  // After the loss and reset the bar, background and picture must look as before.
  ASSERT_TRUE(LoseAndResetDevice());
  const Pixels pixels = Frames(2);
  ExpectPixels(pixels, {{16, 16, 0x000000, "the bar"},
                        {20, 2, 0x808080, "the background image"},
                        {32, 16, 0xFF0000, "the picture"}});
}

// Scrolling splits the capture into two picture quads. Quad 0's left edge is the width times the
// fractional part of half the phase, and quad 1 lies one width further left. For half a phase of
// 1.25, quad 0 starts at 0.25·w and quad 1 at -0.75·w.
TEST_F(GlassBallTest, ScrollingPlacesTwoCopiesSideBySide) {
  DS_GlassBallLight& ball = UseBall(0, 2, TwoColours(64, 32));
  Frames(2);  // the capture now exists
  ball.Advance(1000.0f);
  const float f = DS_GlassBallLight::MotionPhase() * 0.5f;
  const float w = static_cast<float>(ball.capture.Width());
  float left[2] = {};
  for (int i = 0; i < 2; ++i) {
    IDirect3DVertexBuffer9* buffer = ball.PictureQuad(i).VertexBuffer();
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // Skips vertex 0 and reads the first float of vertex 1, its x.
    std::memcpy(&left[i], static_cast<uint8_t*>(data) + sizeof(DX_V::TPCT), sizeof(float));  // corner 1's x
    buffer->Unlock();
  }
  EXPECT_NEAR(left[0], w * (f - std::floor(f)), 1e-2f);
  EXPECT_NEAR(left[1], left[0] - w, 1e-2f);
  const Pixels pixels = Frames(1);
  EXPECT_NE(pixels.RgbAt(32, 16), 0u) << "the scrolled picture shows in the ball";
}

TEST_F(GlassBallTest, WithoutACapturePairTheSlideIsLeftAsDrawn) {
  const auto objects = Objects({Quad(1, {28, 12, 8, 8}, 0xFF00FF00)});
  for (int motion : {3, 1}) {
    SCOPED_TRACE(testing::Message() << "motion " << motion);
    // Without a capture pair the slide stays as drawn: no gradient, only the picture and the
    // object.
    UseBall<WithoutCapturePair<DS_GlassBallLight>>(0, motion, TwoColours(64, 32));
    ExpectPixels(Frames(3, objects), {{4, 2, 0xFF0000, "the picture, not the gradient"},
                                      {60, 29, 0x0000FF, "the picture"},
                                      {32, 16, 0x00FF00, "the object"}});
  }
}

// A ball that keeps its place writes none of its buffers again; a scrolling one writes its
// two picture quads, each once a frame, without waiting for the device.
TEST_F(GlassBallTest, AStillBallLocksNothingAfterItsFirstFrame) {
  struct Case {
    int motion;
    size_t locks;
  };
  // Motions 0 and 3 lock nothing after two frames. Motion 2 locks each of its two picture quads
  // once, without waiting for the device.
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{2, 2}}) {
    SCOPED_TRACE(testing::Message() << "motion " << c.motion);
    DS_GlassBallLight& ball = UseBall(1, c.motion, StorePicture(64, 64, 0xFFFF0000));
    DrawFrames(2);
    LockRecorder locks(device());
    DrawFrames(1);
    EXPECT_EQ(locks.Locks().size(), c.locks);
    EXPECT_TRUE(locks.EachBufferAtMostOnce());
    EXPECT_TRUE(locks.NoneWaits());
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(locks.LocksOf(ball.PictureQuad(i).VertexBuffer()).size(), c.locks / 2);
  }
}

TEST_F(GlassBallTest, SteadyFramesAllocateNothing) {
  for (int motion : {1, 3}) {
    UseBall(1, motion, StorePicture(64, 64, 0xFFFF0000));
    // After three warm-up frames, ten more frames must allocate nothing, for motions 1 and 3.
    // DrawFrames is used because reading pixels back allocates.
    DrawFrames(3);
    AllocationCounter counter;
    DrawFrames(10);
    EXPECT_EQ(counter.Count(), 0) << "motion " << motion;
  }
}

}  // namespace
