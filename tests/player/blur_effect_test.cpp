/*
 * Tests a blur surface and an inner glow effect drawn through the light fixture's device. Each
 * test sets an effect: a recording one, a real one from the library, or none. It calls
 * OnScreenSizeChanged to size the targets from the scene, then runs BeginCapture or BeginMask,
 * draws, and finishes with Blur or with FirstStep and Compose, all inside one BeginScene/EndScene.
 * Recording tests check which techniques and parameters were used and in what order, while drawn
 * tests read texture A or the back buffer. The last test hooks device loss and reset to check that
 * the targets come back and give the same picture.
 */
#include "player/render/blur_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "light_fixture.h"
#include "player/render/device.h"
#include "player/render/effect_factory.h"
#include "support/gfx/effect_drawing.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"

namespace {

class BlurTest : public LightTest {
 protected:
  // The reset test sets these hooks to lambdas that capture its locals by reference, so they are
  // cleared here to keep them from being called after that test body has returned.
  void TearDown() override {
    onDeviceLost = nullptr;
    onDeviceReset = nullptr;
    LightTest::TearDown();
  }

  // Draws a red quad over the left half of the scene, wherever the target is now.
  void DrawRedLeftHalf() {
    // The rect covers the left half of the 64 × 32 scene that these tests use, and the colour is
    // opaque red in ARGB.
    TestQuadConstructor quad;
    quad.rect = {0, 0, 32, 32};
    quad.colour = 0xFFFF0000;
    auto objects = Objects({quad});
    objects.front()->Draw(*light);
  }

  // The one-byte data is not a real effect; tests that use this hold a RecordingEffects and read
  // the calls from its first made record.
  ComRef<ID3DXEffect> RecordingEffect() {
    ComRef<ID3DXEffect> effect;
    CreateEffectFromBytes("x", 1, effect.Receive());
    return effect;
  }
};

TEST_F(BlurTest, BlurSizeFollowsScreenAndReduction) {
  struct Case {
    UINT screenWidth, screenHeight;
    int reduction;
    UINT width, height;
  };
  // A reduction of 95 is held to 80 %, so 100 × 50 shrinks to 20 × 10. At 3 × 3 with 80 %, 3 × 0.2
  // = 0.6, which is raised to 1. A negative reduction leaves the size as it is.
  const Case cases[] = {
      {100, 50, 0, 100, 50},   {100, 50, 50, 50, 25}, {100, 50, 95, 20, 10},  // at most 80 % smaller
      {3, 3, 80, 1, 1},                                                       // never 0
      {100, 50, -20, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenWidth << " x " << c.screenHeight << " at " << c.reduction);
    QXI_BlurSurface blur;
    blur.screenWidth = c.screenWidth;
    blur.screenHeight = c.screenHeight;
    blur.reduction.Set(c.reduction);
    // RestoreDeviceObjects builds the targets from the fields set above, so texture A must already
    // have the reduced width and live in the default pool.
    blur.RestoreDeviceObjects();
    EXPECT_EQ(blur.BlurWidth(), c.width);
    EXPECT_EQ(blur.BlurHeight(), c.height);
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(blur.TextureA());
    blur.TextureA()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, c.width);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  }

  // The screen size comes from the scene context's picture, and the targets follow a
  // change of the reduction.
  QXI_BlurSurface fromContext;
  // With no reduction set, the size is the full 64 × 32 of the scene context's picture.
  fromContext.OnScreenSizeChanged();
  EXPECT_EQ(fromContext.BlurWidth(), 64u);
  EXPECT_EQ(fromContext.BlurHeight(), 32u);
  // Setting the reduction alone rebuilds the targets: 75 % off 64 × 32 leaves 16 × 8, which shows
  // on texture B with no further call.
  fromContext.reduction.Set(75);
  D3DSURFACE_DESC desc{};
  ASSERT_TRUE(fromContext.TextureB());
  fromContext.TextureB()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 16u);
  EXPECT_EQ(desc.Height, 8u);
}

TEST_F(BlurTest, PassesRunInOrderWithTheirParameters) {
  RecordingEffects recording;
  QXI_BlurSurface blur;
  blur.SetEffect(RecordingEffect().Get());
  blur.OnScreenSizeChanged();
  blur.reduction.Set(50);
  ASSERT_TRUE(blur.BeginCapture(*light));
  // With two iterations, the record holds six techniques: a first vertical pass, then horizontal
  // and vertical in turn, ending on a horizontal one.
  blur.Blur(*light, 2);
  const EffectRecord& record = *recording.made().at(0);
  std::vector<std::string> techniques;
  for (const std::string& call : record.calls)
    if (call.rfind("SetTechnique ", 0) == 0) techniques.push_back(call.substr(13));
  EXPECT_EQ(techniques, (std::vector<std::string>{"GaussianBlurVFirst", "GaussianBlurH", "GaussianBlurV",
                                                  "GaussianBlurH", "GaussianBlurV", "GaussianBlurH"}));
  // TexW is the very first call and is set only once, to 64 × 50 % = 32; TexH is likewise 32 × 50
  // % = 16.
  EXPECT_EQ(record.calls.front(), "SetFloat TexW");
  EXPECT_EQ(record.floats.at("TexW"), std::vector<float>{32});
  EXPECT_EQ(record.floats.at("TexH"), std::vector<float>{16});
  EXPECT_TRUE(record.Balanced());
  EXPECT_EQ(record.textures.at("Texture"), blur.TextureB()) << "the last pass reads B into A";
}

TEST_F(BlurTest, WrittenBlurCarriesThePictureIntoAWithoutMovingIt) {
  QXI_BlurSurface blur;
  // A real effect is used here so that the blurred picture can be read back from texture A.
  const ComRef<ID3DXEffect> effect = LoadEffect(LibraryEffectBytes("ParticleEffect"));
  ASSERT_TRUE(effect);
  blur.SetEffect(effect.Get());
  blur.OnScreenSizeChanged();
  ComRef<IDirect3DSurface9> before;
  // The current target is saved so it can be compared after the blur, which must restore it.
  device()->GetRenderTarget(0, before.Receive());

  device()->BeginScene();
  ASSERT_TRUE(blur.BeginCapture(*light));
  DrawRedLeftHalf();
  blur.Blur(*light, 1);
  device()->EndScene();

  const Pixels a = ReadTexture(device(), blur.TextureA());
  ASSERT_EQ(a.width, 64u);
  // Far from the edge, pixels keep their values: opaque red at x = 8 and transparent black at x =
  // 56.
  EXPECT_EQ(a.At(8, 16), 0xFFFF0000u);
  EXPECT_EQ(a.At(56, 16), 0x00000000u);
  // The edge at x = 32 is softened evenly on both sides: the blur does not move it.
  const auto red = [&](uint32_t x) { return static_cast<int>((a.At(x, 16) >> 16) & 255); };
  EXPECT_GT(red(32), 0);
  EXPECT_LT(red(31), 255);
  // Pixels mirrored about the edge between x = 31 and 32 sum to 255 within 2. For example, if
  // red(31) falls to 200, red(32) must rise to about 55.
  for (uint32_t d = 0; d < 4; ++d) EXPECT_NEAR(red(31 - d) + red(32 + d), 255, 2) << d;
  ComRef<IDirect3DSurface9> after;
  device()->GetRenderTarget(0, after.Receive());
  EXPECT_EQ(after.Get(), before.Get()) << "the target is put back";
}

TEST_F(BlurTest, WithoutAnEffectTheTargetStaysAsItWas) {
  // The scene shows an opaque green 64 × 32 picture, and this first frame is the reference that
  // the blurred frame must match.
  ShowPicture(StorePicture(64, 32, 0xFF00FF00));
  const Pixels first = DrawFrame({});
  QXI_BlurSurface blur;
  blur.OnScreenSizeChanged();
  device()->BeginScene();
  // With no effect set, BeginCapture still succeeds because the targets exist, yet the red quad
  // must not reach the back buffer.
  ASSERT_TRUE(blur.BeginCapture(*light));
  DrawRedLeftHalf();
  blur.Blur(*light, 3);
  device()->EndScene();
  EXPECT_EQ(BackBuffer().values, first.values);
  // And the views are balanced: the next frame lays out as before.
  EXPECT_EQ(DrawFrame({}).values, first.values);

  // Without targets nothing is captured, and the owner is told so.
  QXI_BlurSurface sizeless;
  // Without OnScreenSizeChanged there are no targets, so BeginCapture returns false; Blur is still
  // called, and the frame must stay unchanged.
  EXPECT_FALSE(sizeless.BeginCapture(*light));
  sizeless.Blur(*light, 1);
  EXPECT_EQ(DrawFrame({}).values, first.values);
}

TEST_F(BlurTest, InnerGlowComposesItsColourThroughTheMask) {
  RecordingEffects recording;
  QXI_InnerGlowEffect glow;
  // The glow colour starts at 0.
  EXPECT_EQ(glow.glowColour.Value(), 0u);
  glow.SetEffect(RecordingEffect().Get());
  glow.glowColour.Set(0x00FF8040);       // red 0x40, green 0x80, blue 0xFF
  glow.glowColour.transparency.Set(60);  // alpha 255 - 153 = 102
  glow.OnScreenSizeChanged();
  // OnScreenSizeChanged creates the mask at the full scene size, not at a reduced blur size.
  ASSERT_TRUE(glow.Mask());
  D3DSURFACE_DESC desc{};
  glow.Mask()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 64u) << "the mask has the scene's size";

  device()->BeginScene();
  ASSERT_TRUE(glow.BeginMask(*light));
  DrawRedLeftHalf();
  glow.FirstStep(*light);
  glow.Compose(*light);
  device()->EndScene();

  const EffectRecord& record = *recording.made().at(0);
  std::vector<std::string> techniques;
  for (const std::string& call : record.calls)
    if (call.rfind("SetTechnique ", 0) == 0) techniques.push_back(call.substr(13));
  // InnerGlowFirstStep comes first, then eight blur techniques, and MaskedNormalEffect last.
  EXPECT_EQ(techniques,
            (std::vector<std::string>{"InnerGlowFirstStep", "GaussianBlurVFirst", "GaussianBlurH",
                                      "GaussianBlurV", "GaussianBlurH", "GaussianBlurV", "GaussianBlurH",
                                      "GaussianBlurV", "GaussianBlurH", "MaskedNormalEffect"}));
  EXPECT_EQ(record.textures.at("Mask"), glow.Mask());
  EXPECT_EQ(record.textures.at("Texture"), glow.TextureA());
  // TexW and TexH are the full 64 × 32, since the glow's reduction is never set.
  EXPECT_EQ(record.floats.at("TexW"), std::vector<float>{64});
  EXPECT_EQ(record.floats.at("TexH"), std::vector<float>{32});
  // Color holds four floats, each channel divided by 255, in red, green, blue, alpha order.
  const std::vector<float> colour = record.floats.at("Color");
  ASSERT_EQ(colour.size(), 4u);
  EXPECT_FLOAT_EQ(colour[0], 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(colour[1], 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(colour[2], 0xFF / 255.0f);
  EXPECT_FLOAT_EQ(colour[3], 102 / 255.0f);
  EXPECT_TRUE(record.Balanced());
}

TEST_F(BlurTest, WrittenInnerGlowColoursTheShapeFromItsEdgeIn) {
  // A white shape over the left half of a black scene, a green glow: inside the shape the
  // blurred shape in the glow colour, weakest at its edge; outside it nothing.
  QXI_InnerGlowEffect glow;
  const ComRef<ID3DXEffect> effect = LoadEffect(LibraryEffectBytes("ParticleEffect"));
  ASSERT_TRUE(effect);
  glow.SetEffect(effect.Get());
  glow.glowColour.Set(0x0000FF00);
  glow.OnScreenSizeChanged();
  TestQuadConstructor shape;
  shape.rect = {0, 0, 32, 32};
  const auto objects = Objects({shape});

  device()->BeginScene();
  // The scene is cleared before the mask is begun, so outside the shape the back buffer stays
  // black.
  light->ClearAndDrawQuad();
  ASSERT_TRUE(glow.BeginMask(*light));
  objects.front()->Draw(*light);
  glow.FirstStep(*light);
  glow.Compose(*light);
  device()->EndScene();

  const Pixels pixels = BackBuffer();
  const auto green = [&](UINT x) { return static_cast<int>((pixels.RgbAt(x, 16) >> 8) & 255); };
  EXPECT_EQ(pixels.RgbAt(4, 16), 0x00FF00u) << "deep inside";
  EXPECT_GT(green(31), 0);
  // The blur softens the mask's edge, so green drops from x = 28 towards x = 31, and even at 28 it
  // is still below full.
  EXPECT_LT(green(31), green(28)) << "weaker towards the edge";
  EXPECT_LT(green(28), 255);
  for (UINT x : {34u, 40u, 48u, 63u}) EXPECT_EQ(pixels.RgbAt(x, 16), 0x000000u) << x;
  // Masking with 0xFF00FF keeps the red and blue bytes, which must be zero everywhere on the row.
  for (UINT x = 0; x < 64; ++x) EXPECT_EQ(pixels.RgbAt(x, 16) & 0xFF00FF, 0u) << "only the glow colour " << x;
}

TEST_F(BlurTest, ADeviceResetRestoresTheBlurAndTheSamePicture) {
  QXI_BlurSurface blur;
  const ComRef<ID3DXEffect> effect = LoadEffect(LibraryEffectBytes("ParticleEffect"));
  blur.SetEffect(effect.Get());
  blur.OnScreenSizeChanged();
  // The lost hook releases the device objects of the fixture, the effect and the document. The
  // reset hook restores the effect, then the render states, then the fixture's objects.
  onDeviceLost = [&] {
    light->ReleaseDeviceObjects();
    effect->OnLostDevice();
    document->OnLostDevice();
  };
  onDeviceReset = [&] {
    effect->OnResetDevice();
    light->SetRenderStates();
    light->RestoreDeviceObjects();
  };
  // Each call draws and blurs one frame, then reads texture A back.
  const auto blurred = [&] {
    device()->BeginScene();
    blur.BeginCapture(*light);
    DrawRedLeftHalf();
    blur.Blur(*light, 1);
    device()->EndScene();
    return ReadTexture(device(), blur.TextureA());
  };
  const Pixels first = blurred();
  ASSERT_FALSE(first.values.empty());
  ASSERT_TRUE(ForceLostAndReset());
  // After the reset, texture A exists again without another call to OnScreenSizeChanged.
  EXPECT_TRUE(blur.TextureA());
  EXPECT_EQ(blurred().values, first.values);
}

}  // namespace
