/*
 * Tests a water-ring light in two settings: its stored form, and its drawing on a device.
 * WaterBytes builds the archive block for a given version. The read tests check each field,
 * require that saving reproduces the input bytes, and read the same bytes cut short. The clock
 * test calls Advance directly with no device. The device tests install a fresh light through
 * UseWater and then compare rendered pixels within a tolerance; they also cover a device reset, a
 * whole-strip override drawn against the stock drawing, and allocations in steady frames.
 */
#include "effects/lights/water_ring_light.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "lights/light_archive.h"
#include "lights/light_frames.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "support/writing_stream.h"

namespace {

using namespace light_archive;

// ---- the stored form ----------------------------------------------------------------------

ArchiveWriter WaterBytes(int version) {
  ArchiveWriter w;
  w.Block(L"DS_WaterRingLight", version);
  // Version 2 and later put nine unsigned values before the mode, while version 1 stores only the
  // mode. The test below expects the first six back as 11 to 16 in reader order. The last three
  // are checked only through their scaled values.
  if (version >= 2) w.UInt(11).UInt(12).UInt(13).UInt(14).UInt(15).UInt(16).UInt(120).UInt(70).UInt(40);
  w.Int(1);
  ParentBlock(w);
  return w;
}

using WaterReadTest = LightReadTest;

TEST_F(WaterReadTest, EachVersionReadsItsFields) {
  const auto v1 = ReadWhole<DS_WaterRingLight>(WaterBytes(1).bytes());
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->waterMode.Value(), 1);
  // A version 1 block leaves every field but the mode at its default, which the test expects to be
  // 50.
  EXPECT_EQ(v1->dropStrength.Value(), 50u) << "version 1: the mode only";
  EXPECT_EQ(v1->shininess.Value(), 50u);
  EXPECT_EQ(v1->imageLink.Value().name, L"sky.png");

  const auto v2 = ReadWhole<DS_WaterRingLight>(WaterBytes(2).bytes());
  ASSERT_TRUE(v2);
  const unsigned int read[] = {v2->waveHeight.Value(), v2->surfaceExtent.Value(),
                               v2->rowDensity.Value(), v2->dropStrength.Value(),
                               v2->damping.Value(),    v2->refractionDepth.Value()};
  // Each field is paired with 11 + i. If the reader swapped two fields, the failure names the
  // parameter number, counted from 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], 11u + i) << "parameter " << i + 1;
  EXPECT_FLOAT_EQ(v2->dropRate.ScaledValue(), 2.0f);
  EXPECT_FLOAT_EQ(v2->shade.ScaledValue(), 0.7f);
  EXPECT_FLOAT_EQ(v2->shininess.ScaledValue(), 32.0f);
  EXPECT_EQ(v2->waterMode.Value(), 1);
  EXPECT_TRUE(v2->IsEffectActive());
}

TEST_F(WaterReadTest, SaveWritesWhatLoadReadsAndCutsLoad) {
  const std::vector<uint8_t> bytes = WaterBytes(2).bytes();
  const auto light = ReadWhole<DS_WaterRingLight>(bytes);
  ASSERT_TRUE(light);
  // The saved bytes must match the input exactly, so any extra, missing or reordered field in Save
  // fails here.
  EXPECT_EQ(SavedBytes(*light), bytes);
  ReadEveryCut(bytes);
}

TEST(WaterRingClockTest, DropsFollowTheRateAndTheClock) {
  DS_WaterRingLight light;
  light.Advance(5.0f);
  // A default light has a drop rate of 0, so advancing to 5 seconds leaves the last drop time at
  // 0.
  EXPECT_EQ(light.LastDropTime(), 0.0f) << "a rate of 0 drops nothing more";
  light.dropRate.Set(60);  // one a second
  light.Advance(5.5f);
  // The first Advance after the rate is set drops at once, at 5.5. Going on to 6.0 is only half a
  // second later, so no new drop is made.
  EXPECT_EQ(light.LastDropTime(), 5.5f);
  light.Advance(6.0f);
  EXPECT_EQ(light.LastDropTime(), 5.5f);
  light.Advance(2.0f);
  EXPECT_EQ(light.LastDropTime(), 2.0f) << "a time that goes back resets the clock";
}

// ---- on the device ------------------------------------------------------------------------

class WaterLightTest : public LightFramesTest {
 protected:
  template <class Water = DS_WaterRingLight>
  Water& UseWater(int waterMode, const DS_ImageFileLink& picture) {
    // The light is configured before ownership moves into the fixture's light member. The returned
    // reference stays valid because the fixture now owns the heap object. ShowPicture runs after
    // the swap so that the new light draws it.
    auto made = std::make_unique<Water>();
    Water& water = *made;
    water.waterMode.Value() = waterMode;
    light = std::move(made);
    ShowPicture(picture);
    return water;
  }

  // Red growing to the right and green downwards, so that any bend of the picture shows.
  DS_ImageFileLink Gradient(uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        pixels.push_back(0xFF000000u | (x * 255 / width) << 16 | (y * 255 / height) << 8);
    StoredResource record(L"gradient.dds");
    const std::vector<uint8_t> bytes = MakeDdsImage(width, height, pixels);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return document->LoadImageLink(record);
  }
};

// Compares the low three bytes channel by channel with a tolerance of 24 and ignores the top byte.
// For example, 0xE80000 is near 0xFF0000 because 255 - 232 = 23.
bool Near(uint32_t rgb, uint32_t expected) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>(rgb >> shift & 0xFF), b = static_cast<int>(expected >> shift & 0xFF);
    if (a - b > 24 || b - a > 24) return false;
  }
  return true;
}

TEST_F(WaterLightTest, TheWaterKeepsThePictureNearEachHalfsCentre) {
  // Both modes must keep the red left half and the blue right half of the picture in place after
  // six frames.
  for (int waterMode : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "water mode " << waterMode);
    UseWater(waterMode, TwoColours(64, 32));
    const Pixels pixels = Frames(6);
    EXPECT_TRUE(Near(pixels.RgbAt(16, 16), 0xFF0000)) << std::hex << pixels.RgbAt(16, 16);
    EXPECT_TRUE(Near(pixels.RgbAt(48, 16), 0x0000FF)) << std::hex << pixels.RgbAt(48, 16);
    EXPECT_TRUE(Near(pixels.RgbAt(16, 2), 0xFF0000))
        << "rows top to bottom, " << std::hex << pixels.RgbAt(16, 2);
    EXPECT_TRUE(Near(pixels.RgbAt(48, 29), 0x0000FF)) << std::hex << pixels.RgbAt(48, 29);
  }
}

TEST_F(WaterLightTest, WithoutACapturePairModeOneLeavesTheSlideAsDrawn) {
  UseWater<WithoutCapturePair<DS_WaterRingLight>>(1, TwoColours(64, 32));
  ExpectPixels(Frames(6),
               {{16, 16, 0xFF0000, "the picture, not a black surface"}, {48, 16, 0x0000FF, "the picture"}});
  // The 8 x 8 green quad spans x 28 to 36 and y 12 to 20, so it covers the sample at (32, 16).
  const auto objects = Objects({Quad(1, {28, 12, 8, 8}, 0xFF00FF00)});
  ExpectPixels(Frames(1, objects), {{16, 16, 0xFF0000, "the picture"}, {32, 16, 0x00FF00, "the object"}});
}

TEST_F(WaterLightTest, LetterboxedWaterStaysOnThePicture) {
  UseWater(0, TwoColours(64, 64));  // 32 x 32 in the middle of the 64 x 32 target
  const Pixels pixels = Frames(6);
  EXPECT_TRUE(Near(pixels.RgbAt(24, 16), 0xFF0000)) << std::hex << pixels.RgbAt(24, 16);
  EXPECT_TRUE(Near(pixels.RgbAt(40, 16), 0x0000FF)) << std::hex << pixels.RgbAt(40, 16);
  // The margin is compared exactly with 0, not through Near.
  EXPECT_EQ(pixels.RgbAt(4, 16), 0u) << "the margin stays black";
  EXPECT_EQ(pixels.RgbAt(60, 16), 0u);
}

TEST_F(WaterLightTest, AResetKeepsTheWater) {
  UseWater(0, TwoColours(64, 32));
  Frames(3);
  ASSERT_TRUE(LoseAndResetDevice());
  const Pixels pixels = Frames(3);
  EXPECT_TRUE(Near(pixels.RgbAt(16, 16), 0xFF0000)) << std::hex << pixels.RgbAt(16, 16);
  EXPECT_TRUE(Near(pixels.RgbAt(48, 16), 0x0000FF)) << std::hex << pixels.RgbAt(48, 16);
}

// The light drawing the whole strip in one call, leaving out no pair.
class WholeStrip final : public DS_WaterRingLight {
 protected:
  void DrawSurface(IDirect3DDevice9* d, const D3DXMATRIX&) override {
    // A strip of N indices makes N - 2 triangles, so this one call draws every triangle the index
    // buffer holds.
    d->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, Surface().VertexCount(), 0,
                            Surface().IndexCount() - 2);
  }
};

TEST_F(WaterLightTest, PairsBetweenPixelRowsAreLeftOutWithoutChangingAPixel) {
  // A 256 x 256 grid over 32 pixel rows, waves high enough to bend the picture.
  const auto frames = [&](auto made) {
    // Reseeding before each run gives both lights the same random drops. Without it the two pixel
    // sets could differ for reasons other than the left-out pairs.
    std::srand(5);
    auto& water = UseWater<decltype(made)>(1, Gradient(64, 32));
    water.waveHeight.Set(60);
    water.dropStrength.Set(100);
    // The parameters are set after UseWater has shown the picture, so the render states are
    // applied again by hand.
    water.SetRenderStates();
    return Frames(12);
  };
  const Pixels drawn = frames(DS_WaterRingLight());
  const Pixels whole = frames(WholeStrip());
  ASSERT_EQ(drawn.values.size(), whole.values.size());
  int differing = 0;
  for (size_t i = 0; i < drawn.values.size(); ++i) differing += drawn.values[i] != whole.values[i] ? 1 : 0;
  EXPECT_EQ(differing, 0);
  std::set<uint32_t> colours(drawn.values.begin(), drawn.values.end());
  // More than 500 distinct colours shows that the gradient was bent, not drawn flat or blank.
  // Equal pixels alone would also pass if both runs drew nothing.
  EXPECT_GT(colours.size(), 500u) << "the picture, bent by the waves";
}

TEST_F(WaterLightTest, SteadyFramesAllocateNothing) {
  DS_WaterRingLight& water = UseWater(1, TwoColours(64, 32));
  // A high drop rate makes drops happen inside the counted frames.
  water.dropRate.Set(600);
  DrawFrames(3);
  // The counter starts only after three frames have run, so buffers made while drawing those first
  // frames are not counted.
  AllocationCounter counter;
  DrawFrames(10);
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
