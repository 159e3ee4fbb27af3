#include <gtest/gtest.h>

#include "light_fixture.h"
#include "player/slides/slide_container.h"

namespace {

// The first column from the left whose colour on row y is `rgb`; -1 when none.
int FirstColumn(const Pixels& pixels, UINT y, uint32_t rgb) {
  for (UINT x = 0; x < pixels.width; ++x)
    if (pixels.RgbAt(x, y) == rgb) return static_cast<int>(x);
  return -1;
}

TEST_F(LightTest, PictureFittedInModeOneWithLetterboxBars) {
  ShowPicture(StorePicture(32, 32, 0xFF00FF00));
  const Pixels picture = DrawFrame({});
  EXPECT_EQ(picture.RgbAt(15, 16), 0x000000u);
  EXPECT_EQ(picture.RgbAt(16, 0), 0x00FF00u);
  EXPECT_EQ(picture.RgbAt(47, 31), 0x00FF00u);
  EXPECT_EQ(picture.RgbAt(48, 16), 0x000000u);

  // An object far larger than the scene is cut at the scene's edges by the bars.
  const Pixels covered = DrawFrame(Objects({Quad(1, {-100, -100, 300, 300}, 0xFFFFFFFF)}));
  for (UINT x = 0; x < 64; ++x)
    EXPECT_EQ(covered.RgbAt(x, 10), x >= 16 && x < 48 ? 0xFFFFFFu : 0x000000u) << x;
}

TEST_F(LightTest, DepthScalesTheCameraOffset) {
  // Scene and picture are 64 x 32; the camera sits 8 left of the centre.
  std::vector<TestQuadConstructor> quads = {Quad(1, {20, 2, 4, 4}, 0xFFFFFFFF),
                                            Quad(2, {20, 12, 4, 4}, 0xFFFFFFFF),
                                            Quad(3, {20, 22, 4, 4}, 0xFFFFFFFF)};
  quads[0].depth.Value() = 50;
  quads[1].depth.Value() = 100;
  quads[2].depth.Value() = 200;
  const auto objects = Objects(quads);
  context.SetZoom(64, 32, D3DXVECTOR3(24, 16, 0), 1, true);
  const Pixels pixels = DrawFrame(objects);
  // The zoom moves everything by the camera offset (8); the layer offset adds
  // (100 / depth - 1) of it.
  EXPECT_EQ(FirstColumn(pixels, 4, 0xFFFFFF), 20 + 8 + 8);
  EXPECT_EQ(FirstColumn(pixels, 14, 0xFFFFFF), 20 + 8);
  EXPECT_EQ(FirstColumn(pixels, 24, 0xFFFFFF), 20 + 8 - 4);

  // Zoom off: no offset at all, whatever the depth.
  context.SetZoom(64, 32, D3DXVECTOR3(24, 16, 0), 1, false);
  const Pixels still = DrawFrame(objects);
  for (UINT row : {4u, 14u, 24u}) EXPECT_EQ(FirstColumn(still, row, 0xFFFFFF), 20) << row;
}

TEST_F(LightTest, ADepthOfZeroCountsAsOne) {
  std::vector<TestQuadConstructor> quads = {Quad(1, {20, 12, 4, 4}, 0xFFFFFFFF)};
  quads[0].depth.Value() = 0;
  context.SetZoom(64, 32, D3DXVECTOR3(31, 16, 0), 1, true);  // offset 1: depth 1 moves 99 more
  const Pixels pixels = DrawFrame(Objects(quads));
  EXPECT_EQ(FirstColumn(pixels, 14, 0xFFFFFF), -1) << "moved off the scene, not NaN";
}

TEST_F(LightTest, ConsumerSeesOnlyTheObjectCapturedBeforeIt) {
  // Drawn first A (red, bottom left), then B (blue, bottom right), then the consumer C,
  // which shows the target texture at half size in the top-left quarter.
  TestQuadConstructor c = Quad(3, {0, 0, 0, 0}, 0);
  c.consumer = true;
  c.prepass = 1;
  c.targetRect = {0, 0, 32, 16};
  const auto objects =
      Objects({c, Quad(2, {48, 16, 16, 16}, 0xFF0000FF), Quad(1, {0, 16, 16, 16}, 0xFFFF0000)});
  ExpectPixels(DrawFrame(objects), {{8, 24, 0xFF0000, "A stays on the target"},
                                    {56, 24, 0x000000, "B went into the capture"},
                                    {28, 12, 0x0000FF, "C shows B"},
                                    {4, 12, 0x000000, "C does not show A"}});
}

TestQuadConstructor Consumer(int id, FloatRect rect, D3DCOLOR colour, FloatRect shows) {
  TestQuadConstructor quad = Quad(id, rect, colour);
  quad.consumer = true;
  quad.prepass = 1;
  quad.targetRect = shows;
  return quad;
}

TEST_F(LightTest, TwoConsumersInARowEachSeeTheLayerBeforeThem) {
  // Slide order C2, C1, P, A; drawn A, P, C1, C2. A is red at the bottom left, P blue at the
  // bottom right. C1 shows what it reads over the whole scene and adds a yellow square at
  // the top; C2 shows what it reads at half size in the top-left quarter.
  ShowPicture(StorePicture(64, 32, 0xFF00FF00));
  const auto objects =
      Objects({Consumer(4, {}, 0, {0, 0, 32, 16}), Consumer(3, {24, 0, 8, 8}, 0xFFFFFF00, {0, 0, 64, 32}),
               Quad(2, {48, 16, 16, 16}, 0xFF0000FF), Quad(1, {0, 16, 16, 16}, 0xFFFF0000)});
  device()->BeginScene();
  EXPECT_EQ(DrawSlideFrame(*light, objects), 0);
  device()->EndScene();
  ExpectPixels(BackBuffer(), {{8, 24, 0xFF0000, "A stays"},
                              {40, 24, 0x00FF00, "the picture stays"},
                              {56, 24, 0x00FF00, "P went into C1's layer only"},
                              {26, 2, 0x00FF00, "C1 went into C2's layer only"},
                              {14, 2, 0xFFFF00, "C2 shows C1's square"},
                              {28, 12, 0x0000FF, "C2 shows P, as C1 showed it"},
                              {4, 4, 0x00FF00, "and nothing of the scene under them"}});
}

TEST_F(LightTest, OnePrepassObjectGetsTheSceneDrawnBehindIt) {
  // Behind it: the picture and a red quad on the right.
  TestQuadConstructor p = Quad(1, {0, 0, 0, 0}, 0);
  p.prepass = 1;
  p.targetRect = {0, 0, 16, 16};  // shows the target texture at a quarter of its size
  const TestQuadConstructor behind = Quad(2, {48, 0, 16, 32}, 0xFFFF0000);
  ShowPicture(StorePicture(64, 32, 0xFF00FF00));
  // Its pass ends the capture at once: the scene so far goes back onto the target, so
  // nothing drawn before it is lost, and the target texture holds that scene. A consumer
  // reads the red quad alone, which went into its layer.
  for (bool consumer : {false, true}) {
    SCOPED_TRACE(consumer ? "consumer" : "prepass object");
    p.consumer = consumer;
    const Pixels shown = DrawFrame(Objects({p, behind}));
    EXPECT_EQ(shown.RgbAt(40, 16), 0x00FF00u);
    EXPECT_EQ(shown.RgbAt(56, 16), consumer ? 0x00FF00u : 0xFF0000u);
    EXPECT_EQ(shown.RgbAt(4, 4), 0x00FF00u) << "the picture, in the target texture or under it";
    EXPECT_EQ(shown.RgbAt(14, 4), 0xFF0000u) << "the red quad in the target texture";
  }

  // A lone consumer reads the scene so far, picture and all.
  p.consumer = true;
  p.targetRect = {0, 0, 32, 32};
  const Pixels lone = DrawFrame(Objects({p}));
  EXPECT_EQ(lone.RgbAt(10, 16), 0x00FF00u);
  EXPECT_EQ(lone.RgbAt(40, 16), 0x00FF00u);
}

TEST_F(LightTest, PassControlCalledMoreOftenThanAnnouncedLeavesThePictureWhole) {
  ShowPicture(StorePicture(64, 32, 0xFF00FF00));
  TestQuadConstructor greedy = Quad(1, {24, 8, 16, 16}, 0xFFFF0000);
  greedy.prepass = 1;
  greedy.consumer = true;
  greedy.targetRect = {0, 0, 64, 32};
  greedy.extraPassControls = 2;
  const Pixels pixels = DrawFrame(Objects({greedy}));
  EXPECT_EQ(pixels.RgbAt(4, 4), 0x00FF00u);
  EXPECT_EQ(pixels.RgbAt(60, 28), 0x00FF00u);
  EXPECT_EQ(pixels.RgbAt(30, 16), 0xFF0000u);

  // An object that announced nothing but calls anyway changes no target either.
  TestQuadConstructor stray = Quad(1, {24, 8, 16, 16}, 0xFFFF0000);
  stray.extraPassControls = 3;
  const Pixels plain = DrawFrame(Objects({stray}));
  EXPECT_EQ(plain.RgbAt(4, 4), 0x00FF00u);
  EXPECT_EQ(plain.RgbAt(30, 16), 0xFF0000u);
}

TEST_F(LightTest, WithoutConsumersEveryObjectBlendsNormally) {
  std::vector<DrawRecord> log;
  std::vector<TestQuadConstructor> quads;
  for (int id = 1; id <= 3; ++id) {
    quads.push_back(Quad(id, {0, 0, 4, 4}, 0xFFFFFFFF));
    quads.back().log = &log;
  }
  quads[1].premultiplied = true;
  DrawFrame(Objects(quads));
  ASSERT_EQ(log.size(), 3u);
  for (const DrawRecord& r : log) {
    EXPECT_EQ(r.passFlags, 0u) << r.id;
    EXPECT_EQ(r.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA)) << r.id;
    EXPECT_EQ(r.destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA)) << r.id;
  }
  EXPECT_EQ(log[0].id, 3) << "last to first";
}

TEST_F(LightTest, PassFlagsFollowTheConsumerSequence) {
  // Slide order (first on top): C2 consumer, C1 consumer, P premultiplied, A plain.
  // Drawn: A, P (captured, a consumer follows), C1 (more follow), C2.
  std::vector<DrawRecord> log;
  std::vector<TestQuadConstructor> quads = {Quad(4, {}, 0), Quad(3, {}, 0), Quad(2, {}, 0), Quad(1, {}, 0)};
  for (auto& q : quads) q.log = &log;
  quads[0].consumer = quads[1].consumer = true;
  quads[0].prepass = quads[1].prepass = 1;
  quads[2].premultiplied = true;
  DrawFrame(Objects(quads));
  ASSERT_EQ(log.size(), 4u);
  using L = DS_2D_Light;
  EXPECT_EQ(log[0].passFlags, 0u);             // A
  EXPECT_EQ(log[1].passFlags, L::kCapturing);  // P, written straight
  EXPECT_EQ(log[1].srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA)) << "the override is for slots";
  EXPECT_EQ(log[2].passFlags, L::kCapturing | L::kMoreConsumers | L::kPremultipliedBefore |
                                  L::kAddNext);  // C1 after a premultiplied P
  EXPECT_EQ(log[3].passFlags, 0u);               // C2, the last pass
  EXPECT_EQ(light->passFlags, 0u);
}

}  // namespace
