/*
 * Draws real frames with the written effects, compiled from bytes stored in the document under
 * each effect's link, and checks sampled pixels. The tests cover an effect reading back the scene
 * drawn before it, the lights with and without compiled effects, the fire's colour band and its
 * movement with the clock, a forced device loss and reset, and the allocations of a steady frame.
 * Each helper that makes a light replaces the fixture's light through Use, so a light from an
 * earlier loop pass is gone.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/fire/fire_fx.h"
#include "effects/fire/underwater_fx.h"
#include "effects/shader_lights/fake_underwater.h"
#include "effects/shader_lights/flame_light.h"
#include "fx_drawing_fixture.h"
#include "player/slides/slide_container.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/effect_library.h"

namespace {

// kRed is a full-alpha D3DCOLOR. kGreen is the RGB value that RgbAt returns, and it gets an alpha
// byte when stored as a picture.
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// The written effects, compiled from the project's copies.
class FxPixelsTest : public FxDrawingTest {
 protected:
  void StoreLibraryEffect(const DS_FileLink3& link, const char* name) {
    StoreEffect(link, LibraryEffectBytes(name));
  }

  // Effects are stored under the new light's default links. The green 64 × 32 picture goes under
  // the old light, whose link Use copies, so it must be stored before Use runs.
  DS_FlameLight& Flame(bool withEffects) {
    auto made = std::make_unique<DS_FlameLight>();
    if (withEffects) {
      StoreLibraryEffect(made->fire->effectLink, "FireEffect");
      StoreLibraryEffect(made->layer.effectLink, "BumpDistortEffect");
    }
    light->imageLink = StorePicture(64, 32, 0xFF000000 | kGreen);
    return Use(std::move(made));
  }
  FakeUndervater& Underwater(bool withEffect) {
    auto made = std::make_unique<FakeUndervater>();
    // Without an effect, the link points at a name with nothing stored under it, so no effect
    // compiles and the light has to show its picture alone.
    if (withEffect)
      StoreLibraryEffect(made->underwater->effectLink, "UnderwaterEffect");
    else
      made->underwater->effectLink = DS_HLSLEffectFile(FileLinkKey{L"missing.fxo", 1});
    light->imageLink = StorePicture(64, 32, 0xFF000000 | kGreen);
    return Use(std::move(made));
  }
};

TEST_F(FxPixelsTest, AMaskModeOneEffectReadsTheSceneDrawnBeforeIt) {
  // The fire draws its colour over its quad, the left half; the copy draws the scene back.
  DS_FireFX fire;
  StoreLibraryEffect(fire.effectLink, "FireEffect");
  // Stored as 0x00FF0000 but sampled as 0x0000FF, so this colour value holds its channels in the
  // reverse of RgbAt's order.
  fire.colour2.Value() = 0x00FF0000;  // blue: the base colour the written effect shows
  fire.quad.SetCentered(D3DXVECTOR3(16, 16, 0), 32, 32);
  DS_UnderwaterFX copy;
  StoreLibraryEffect(copy.effectLink, "UnderwaterEffect");
  fire.maskMode.Value() = copy.maskMode.Value() = 1;

  // The copy comes first in the list, then the fire, then the red quad at depth 1 over the top 16
  // rows.
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  objects.emplace_back(copy.CreateRenderObject());
  objects.emplace_back(fire.CreateRenderObject());
  objects.emplace_back(Quad(1, {0, 0, 64, 16}, kRed).CreateRenderObject());
  const Pixels shown = DrawFrame(objects);
  // Left of x 32 the fire's blue covers both the red quad and the picture. To the right, the copy
  // shows the red quad above y 16 and the black picture below it.
  ExpectPixels(shown, {{8, 4, 0x0000FF, "the fire over the red quad"},
                       {8, 24, 0x0000FF, "the fire over the picture"},
                       {48, 4, 0xFF0000, "the red quad, read and drawn back"},
                       {48, 24, 0x000000, "the picture, read and drawn back"}});
}

TEST_F(FxPixelsTest, TheUnderwaterLightShowsThePictureWithOrWithoutItsEffect) {
  for (bool withEffect : {true, false}) {
    SCOPED_TRACE(withEffect);
    FakeUndervater& water = Underwater(withEffect);
    EXPECT_EQ(static_cast<bool>(water.underwater->effect), withEffect);
    // Both passes must show the same pixels whether an effect was compiled or not.
    const auto objects = Objects({Quad(1, {0, 0, 16, 16}, kRed)});
    water.Advance(0.5f);
    ExpectPixels(DrawFrame(objects),
                 {{4, 4, 0xFF0000, "the slide's object"}, {40, 20, kGreen, "the picture"}});
  }
}

TEST_F(FxPixelsTest, TheFireBandCoversItsRows) {
  DS_FlameLight& flame = Flame(true);
  ASSERT_TRUE(flame.fire->effect);
  ASSERT_TRUE(flame.layer.effect);
  const auto objects = Objects({Quad(1, {0, 0, 8, 8}, kRed)});
  // The band spans rows 11.2 to 32 with v from 0 to 0.95; the written fire draws the fire's
  // default colours there, (1, v, 0): red at the top, near yellow at the bottom.
  const Pixels shown = DrawFrame(objects);
  ExpectPixels(
      shown, {{4, 4, 0xFF0000, "an object over the picture"}, {40, 6, kGreen, "the picture above the band"}});
  for (UINT y : {12u, 20u, 31u}) {
    const uint32_t rgb = shown.RgbAt(40, y);
    // v where the row is sampled; the capture and the haze's filtering shift it a little.
    const float v = 0.95f * (static_cast<float>(y) - 11.2f) / 20.8f;
    // Red is full and blue is zero on every band row.
    EXPECT_EQ(rgb & 0xFF00FF, 0xFF0000u) << "row " << y << ": " << std::hex << rgb;
    EXPECT_NEAR(static_cast<float>(rgb >> 8 & 0xFF), 255 * v, 3) << "row " << y;
  }
}

// The written fire flickers by its noise and pattern pictures, scrolled by the clock the
// player hands it: the flame light's band (rows 12 to 31) and a fire on the slide above it
// both change from one frame to the next.
TEST_F(FxPixelsTest, FiresMoveWithTheirClocks) {
  // The noise dark to bright down its rows, the pattern opaque: the flicker is the noise.
  std::vector<uint32_t> rows;
  // An opaque grey ramp from 0 to 252 in steps of 36, stored one pixel wide and eight rows tall.
  for (uint32_t y = 0; y < 8; ++y) rows.push_back(0xFF000000 | y * 36 * 0x010101);
  const auto storePicture = [&](const DS_ImageFileLink& link, const std::vector<uint32_t>& pixels) {
    const std::vector<uint8_t> bytes = MakeDdsImage(1, static_cast<uint32_t>(pixels.size()), pixels);
    StoredResource record(link.Value().name);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetStoredResources(ResourceKey(link.Value())).push_back(record);
  };
  DS_FireFX fire;
  const DS_FlameLight defaults;
  // The flame light's default noise link is also a plain fire's default, but the two pattern links
  // differ, so each gets the white pattern.
  storePicture(defaults.fire->noiseLink, rows);
  for (const DS_ImageFileLink* pattern : {&defaults.fire->patternLink, &fire.patternLink})
    storePicture(*pattern, std::vector<uint32_t>(8, 0xFFFFFFFF));
  DS_FlameLight& flame = Flame(true);
  fire.quad.SetCentered(D3DXVECTOR3(32, 4, 0), 64, 8);
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
  objects.emplace_back(fire.CreateRenderObject());
  const auto frameAt = [&](float time) {
    flame.Advance(time);
    objects[0]->Update(time);
    return DrawFrame(objects);
  };
  // A frame at 0 s comes first, so each compared frame follows an earlier one.
  frameAt(0);
  const Pixels first = frameAt(0.1f), second = frameAt(0.35f);
  const auto changedRows = [&](UINT top, UINT bottom) {
    int changed = 0;
    // A pixel counts as changed when its green channel moves by more than 16 between the two
    // frames.
    for (UINT y = top; y <= bottom; ++y)
      for (UINT x = 0; x < first.width; ++x)
        changed += std::abs(static_cast<int>(first.At(x, y) >> 8 & 0xFF) -
                            static_cast<int>(second.At(x, y) >> 8 & 0xFF)) > 16;
    return changed;
  };
  // At least five rows' worth of the 64-pixel width must change across the band's 20 rows, and two
  // rows' worth across the slide fire's rows 1 to 6.
  EXPECT_GE(changedRows(12, 31), 64 * 5) << "the band";
  EXPECT_GE(changedRows(1, 6), 64 * 2) << "the fire on the slide";
}

TEST_F(FxPixelsTest, WithoutCompiledEffectsTheFlameLightShowsThePicture) {
  DS_FlameLight& flame = Flame(false);
  EXPECT_FALSE(flame.layer.effect);
  // The restore switched the haze off because its effect did not compile, and only value 1 turns
  // it on.
  EXPECT_EQ(flame.showDistortion.Value(), 0) << "switched off at restore";
  EXPECT_FALSE(flame.IsEffectActive());
  const auto objects = Objects({Quad(1, {0, 0, 8, 8}, kRed)});
  ExpectPixels(DrawFrame(objects), {{4, 4, 0xFF0000, "an object"}, {40, 30, kGreen, "no band"}});
  flame.showDistortion.Value() = 2;
  EXPECT_FALSE(flame.IsEffectActive()) << "only 1 shows the haze";
  // Forced back on without an effect, the light must still show the object and the picture through
  // its capture.
  flame.showDistortion.Value() = 1;  // on again, still without its effect
  ExpectPixels(DrawFrame(objects),
               {{4, 4, 0xFF0000, "an object, captured"}, {40, 30, kGreen, "the picture, captured"}});
}

TEST_F(FxPixelsTest, AForcedDeviceResetKeepsEachLightsPicture) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "flame" : "underwater");
    DS_2D_Light& shown = which == 0 ? static_cast<DS_2D_Light&>(Flame(true)) : Underwater(true);
    const auto objects = Objects({Quad(1, {0, 0, 8, 8}, kRed)});
    const Pixels before = DrawFrame(objects);
    // On loss, the light releases its device objects before the document does; on reset, render
    // states are set before the objects are restored.
    onDeviceLost = [&] {
      shown.ReleaseDeviceObjects();
      document->OnLostDevice();
    };
    onDeviceReset = [&] {
      shown.SetRenderStates();
      shown.RestoreDeviceObjects();
    };
    ASSERT_TRUE(ForceLostAndReset());
    const Pixels after = DrawFrame(objects);
    for (UINT y : {4u, 6u, 14u, 30u})
      for (UINT x : {4u, 40u}) EXPECT_EQ(after.RgbAt(x, y), before.RgbAt(x, y)) << x << ", " << y;
    EXPECT_EQ(after.RgbAt(40, 6), kGreen);
    // Clearing the hooks keeps them from reaching the light that the next pass replaces.
    onDeviceLost = nullptr;
    onDeviceReset = nullptr;
  }
}

TEST_F(FxPixelsTest, ASteadyFrameOfEitherLightAllocatesNothing) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "flame" : "underwater");
    DS_2D_Light& shown = which == 0 ? static_cast<DS_2D_Light&>(Flame(true)) : Underwater(true);
    const auto objects = Objects({Quad(1, {0, 0, 8, 8}, kRed)});
    float time = 0;
    const auto frame = [&] {
      shown.Advance(time += 0.04f);
      device()->BeginScene();
      DrawSlideFrame(shown, objects);
      device()->EndScene();
    };
    // Two frames come first so that first-frame setup is done before counting starts; the third
    // frame must allocate nothing.
    frame();
    frame();
    AllocationCounter counter;
    frame();
    EXPECT_EQ(counter.Count(), 0);
  }
}

}  // namespace
