/*
 * Pixel tests that draw each effect through its stored library shader over red test quads on the
 * slide's black picture, then read back colours at chosen points. DrawOver puts the effect first
 * in the object list, set to mask mode 1 at a fixed timeline value, adds the quads after it,
 * updates all of them at clock 0 and draws one frame. Expected colours are written without alpha.
 * The last test runs a chain of five masked effects frame after frame and counts heap allocations
 * once two warm-up frames have passed.
 */
#include <gtest/gtest.h>

#include "effects/base/brush_obj.h"
#include "effects/shaders/background_copy.h"
#include "effects/shaders/blur_fx.h"
#include "effects/shaders/direction_fx.h"
#include "effects/shaders/light_fx.h"
#include "fx_drawing_fixture.h"
#include "player/slides/slide_container.h"
#include "support/allocation_counter.h"
#include "support/gfx/effect_library.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;

// The written effects over the slide's picture, each reading the scene drawn before it.
class ShaderPixelsTest : public FxDrawingTest {
 protected:
  void StoreLibraryEffect(const DS_FileLink3& link, const char* name) {
    StoreEffect(link, LibraryEffectBytes(name));
  }
  // In mask mode 1, at timeline value `v`.
  static DS_SafePtr<QXI_RenderObj> Masked(DS_FX_Constructor& fx, float v = 1) {
    // Both settings are made before CreateRenderObject; the fixed timeline keeps the effect's
    // strength at `v` whatever the clock.
    fx.maskMode.Value() = 1;
    fx.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(v)));
    return DS_SafePtr<QXI_RenderObj>(fx.CreateRenderObject());
  }
  Pixels DrawOver(DS_FX_Constructor& fx, std::vector<TestQuadConstructor> below) {
    // The effect comes first in the list, followed by the quads it draws over.
    std::vector<DS_SafePtr<QXI_RenderObj>> objects{Masked(fx)};
    for (TestQuadConstructor& quad : below) objects.emplace_back(quad.CreateRenderObject());
    for (const auto& object : objects) object->Update(0);  // as the slide does before it draws
    return DrawFrame(objects);
  }
};

TEST_F(ShaderPixelsTest, TheLightAtHalfStrengthHalvesThePicture) {
  DS_LightFX fx;
  StoreLibraryEffect(fx.effectLink, "LightEffect");
  fx.intensity.Set(100);  // 1, times the sine's midpoint 0.5 at clock 0
  ExpectPixels(DrawOver(fx, {Quad(1, {0, 0, 32, 32}, kRed)}),
               {{8, 8, 0x800000, "the red quad, halved"}, {48, 8, 0x000000, "the black picture"}});
}

TEST_F(ShaderPixelsTest, AMoveWithoutSpeedKeepsThePictureInPlace) {
  DS_MoveFX move;
  StoreLibraryEffect(move.effectLink, "MoveEffect");
  move.mode.Value() = 0;
  move.amount.Set(0);
  ExpectPixels(DrawOver(move, {Quad(1, {0, 0, 32, 32}, kRed)}),
               {{8, 8, 0xFF0000, "no motion: in place"}, {48, 8, 0x000000, "the picture"}});
}

TEST_F(ShaderPixelsTest, TheNormalBlendMixesTheColourByItsAlpha) {
  DS_LightFX_II fx;
  fx.effectLink = DS_HLSLEffectFile(190, L"assetpak.dll");
  StoreLibraryEffect(fx.effectLink, "BlendLightEffect");
  fx.blendMode.Value() = 0;
  fx.colour.Value() = 0x00FF8000;  // red 0, green 0x80, blue 0xFF
  // Opacity 25 is the 0.25 weight: red 255 + (0 - 255) x 0.25 rounds to 0xBF, green 0x80 x 0.25 is
  // 0x20, and blue 255 x 0.25 rounds to 0x40.
  fx.opacity.Set(25);
  // b + (g - b) x 0.25, channel by channel.
  ExpectPixels(DrawOver(fx, {Quad(1, {0, 0, 32, 32}, kRed)}),
               {{8, 8, 0xBF2040, "red, a quarter of the way to the colour"},
                {48, 8, 0x002040, "black, a quarter of the way"}});
}

TEST_F(ShaderPixelsTest, AMoveShiftsThePictureAlongItsDirection) {
  struct Case {
    uint32_t angle;
    UINT x, y;  // where the quad's middle goes
  };
  // A quarter of the picture: 16 pixels across, 8 up or down.
  for (const Case& c : {Case{0, 40, 16}, Case{90, 24, 8}, Case{180, 8, 16}}) {
    SCOPED_TRACE(c.angle);
    DS_MoveFX move;
    StoreLibraryEffect(move.effectLink, "MoveEffect");
    move.amount.Set(1250);
    move.angle.Set(c.angle);
    // The quad's middle starts at (24, 16): angle 0 moves it to (40, 16), 90 to (24, 8) and 180 to
    // (8, 16); in every case (24, 20) is left black.
    ExpectPixels(DrawOver(move, {Quad(1, {16, 8, 16, 16}, kRed)}),
                 {{c.x, c.y, 0xFF0000, "the quad, moved"}, {24, 20, 0x000000, "where it was"}});
  }
}

TEST_F(ShaderPixelsTest, APictureMovedOffTheEdgeDoesNotComeBackOnTheOtherSide) {
  DS_MoveFX move;
  StoreLibraryEffect(move.effectLink, "MoveEffect");
  move.amount.Set(1250);
  // The quad covers x 48 to 64, and a quarter-picture move puts it at 64 to 80, wholly past the
  // right edge; so both the right-edge point and the left-edge point must be black.
  const Pixels pixels = DrawOver(move, {Quad(1, {48, 0, 16, 32}, kRed)});
  ExpectPixels(pixels, {{8, 16, 0x000000, "the left edge"}, {56, 16, 0x000000, "the right edge"}});
}

// The first id belongs to the source quad and the second to the copy itself, so a copy can be
// pointed at either.
constexpr GUID kSourceId = {0x5EC0, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr GUID kCopyId = {0xC09, 0x3, 0x4, {5, 6, 7, 8, 9, 10, 11, 12}};

TEST_F(ShaderPixelsTest, ACopyShowsItsSourceAtItsOffset) {
  struct Case {
    const char* what;
    FloatRect rect;  // the red quad's
    bool inScene;    // the quad lies in the scene beneath, not only alive
    GUID source;
    std::vector<ExpectedPixel> expected;
  };
  // The offset is 16 pixels right and 8 down.
  for (const Case& c : {
           // The quad spans x 8 to 24 and y 4 to 12; moved by the offset it covers 24 to 40 and 12
           // to 20, so (32, 16) is red. Its own place stays black because this quad is alive but
           // is not drawn in the scene.
           Case{"a live object",
                {8, 4, 16, 8},
                false,
                kSourceId,
                {{32, 16, 0xFF0000, "the source, moved by the offset"},
                 {12, 6, 0x000000, "where the source lies"},
                 {4, 16, 0x000000, "beyond the left edge"}}},
           Case{"an object at the right edge",
                {48, 0, 16, 32},
                false,
                kSourceId,
                {{8, 16, 0x000000, "beyond the left edge: nothing wraps round"},
                 {40, 16, 0x000000, "moved off the right edge"}}},
           Case{"itself", {8, 4, 16, 8}, true, kCopyId, {{32, 16, 0xFF0000, "the picture beneath, moved"}}},
       }) {
    SCOPED_TRACE(c.what);
    TestQuadConstructor quad = Quad(2, c.rect, kRed);
    quad.QXI_RenderObjData::id = kSourceId;
    const auto live = Objects({quad});  // found by its id while alive
    DS_BackgroundCopy copy;
    StoreLibraryEffect(copy.effectLink, "BackgroundCopyEffect");
    copy.id = kCopyId;
    copy.sourceId.Value() = c.source;
    copy.area.centreX.Value() = 16;
    copy.area.centreY.Value() = 8;
    // With inScene the same quad is also drawn beneath the copy, so a copy of itself has a red
    // picture to move. Otherwise the scene is only the black picture.
    const Pixels pixels = c.inScene ? DrawOver(copy, {quad}) : DrawOver(copy, {});
    for (const ExpectedPixel& e : c.expected) ExpectPixels(pixels, {e});
  }
}

TEST_F(ShaderPixelsTest, SteadyFramesOfAMaskedChainAllocateNothing) {
  DS_LightFX flicker;
  StoreLibraryEffect(flicker.effectLink, "LightEffect");
  DS_LightFX_II blend;
  blend.effectLink = DS_HLSLEffectFile(190, L"assetpak.dll");
  StoreLibraryEffect(blend.effectLink, "BlendLightEffect");
  blend.opacity.Set(30);
  blend.waveMode.Value() = 1;
  DS_MoveFX move;
  StoreLibraryEffect(move.effectLink, "MoveEffect");
  move.mode.Value() = 3;  // swinging
  DS_BackgroundCopy copy;
  StoreLibraryEffect(copy.effectLink, "BackgroundCopyEffect");
  copy.sourceId.Value() = kSourceId;
  copy.area.centreX.Value() = 4;
  DS_BlureFX blur;
  blur.effectLink = DS_HLSLEffectFile(903, L"assetpak.dll");
  StoreLibraryEffect(blur.effectLink, "ScreenBlurEffect");
  blur.radius.Value() = 4;
  TestQuadConstructor quad = Quad(1, {8, 8, 16, 16}, kRed);
  quad.QXI_RenderObjData::id = kSourceId;
  // Each effect is masked at timeline 0.75; the last object, the quad, carries kSourceId, so the
  // copy finds it as its source.
  const std::vector<DS_SafePtr<QXI_RenderObj>> objects{
      Masked(flicker, 0.75f), Masked(blend, 0.75f), Masked(move, 0.75f),
      Masked(copy, 0.75f),    Masked(blur, 0.75f),  DS_SafePtr<QXI_RenderObj>(quad.CreateRenderObject())};
  float time = 0;
  const auto frame = [&] {
    // The clock moves by 0.04 s each frame, so the time-driven effects change from frame to frame
    // while the counter runs.
    time += 0.04f;
    for (const auto& object : objects) object->Update(time);
    device()->BeginScene();
    DrawSlideFrame(*light, objects);
    device()->EndScene();
  };
  // Every object except the last, the quad, must have loaded its written effect; otherwise a frame
  // with no allocations would say nothing about the effects.
  for (size_t i = 0; i + 1 < objects.size(); ++i)
    ASSERT_TRUE(static_cast<DS_BrushObj&>(*objects[i]).Effect().effect) << "written effect " << i;
  // Two frames run before the counter starts, so one-off creation in the first frames is not
  // counted; only the ten frames after it must allocate nothing.
  frame();
  frame();
  AllocationCounter counter;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
