#include <gtest/gtest.h>

#include "effects/shaders/direction_fx.h"
#include "effects/shaders/light_fx.h"
#include "fx_drawing_fixture.h"
#include "support/gfx/effect_library.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;

// The written effects over the slide's picture, each reading the scene drawn before it.
class ShaderPixelsTest : public FxDrawingTest {
 protected:
  void StoreLibraryEffect(const DS_FileLink3& link, const char* name) {
    StoreEffect(link, LibraryEffectBytes(name));
  }
  Pixels DrawOver(DS_FX_Constructor& fx, std::vector<TestQuadConstructor> below) {
    fx.maskMode.Value() = 1;
    fx.timing.SetTimeline(DS_SafePtr<QXI_Timing>(new FixedTimeline(1)));
    std::vector<DS_SafePtr<QXI_RenderObj>> objects;
    objects.emplace_back(fx.CreateRenderObject());
    for (TestQuadConstructor& quad : below) objects.emplace_back(quad.CreateRenderObject());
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

}  // namespace
