/*
 * Tests FakeLake2D from its stored bytes to drawn pixels. LakeBytes builds the archived record for
 * versions 1 and 2. ReadWhole reads that record back, SavedBytes writes it out again, and the same
 * bytes are also fed to ReadEveryCut. The free functions LakeRegion, WriteLakePlane, StripHeight
 * and ReflectionSide are checked with worked numbers, and Advance with the bump matrix it turns.
 * On the device, UseLake gives the fixture a lake over a picture of green, red and blue row bands,
 * so a mirrored band shows up as a change in a pixel's dominant colour.
 */
#include "effects/lights/fake_lake_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "effects/lights/lake_plane.h"
#include "lights/light_archive.h"
#include "lights/light_frames.h"
#include "support/allocation_counter.h"
#include "support/gfx/dds_image.h"
#include "support/writing_stream.h"

namespace {

using namespace light_archive;

// The same key is written into the stored record and, in the bump-image test, used to store an
// image in the document.
const GUID kBump = {0xB0B0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// ---- the stored form ----------------------------------------------------------------------

ArchiveWriter LakeBytes(int version) {
  ArchiveWriter w;
  w.Block(L"FakeLake2D", version);
  // Version 2 puts the eight unsigned values, the copy detail and the water colour ahead of the
  // bump key. Version 1 holds only the bump key before the parent block.
  if (version >= 2)
    w.UInt(150).UInt(60).UInt(10).UInt(90).UInt(40).UInt(30).UInt(26).UInt(9).Int(2).Int(0x123456);
  w.Guid(kBump).WString(L"ripples").Bool(false);
  ParentBlock(w);
  return w;
}

using LakeReadTest = LightReadTest;

TEST_F(LakeReadTest, EachVersionReadsItsFields) {
  const auto v1 = ReadWhole<FakeLake2D>(LakeBytes(1).bytes());
  ASSERT_TRUE(v1);
  EXPECT_TRUE(IsEqualGUID(v1->bumpKey.guid, kBump));
  EXPECT_EQ(v1->bumpKey.name, L"ripples");
  EXPECT_FALSE(v1->bumpKey.flag);
  EXPECT_EQ(v1->horizon.Value(), 25u) << "version 1: the bump key only";
  // Fields that version 1 does not store keep the values a new lake starts with.
  EXPECT_EQ(v1->waterColor.Value(), 0x00408000u);
  EXPECT_EQ(v1->imageLink.Value().name, L"sky.png");

  const auto v2 = ReadWhole<FakeLake2D>(LakeBytes(2).bytes());
  ASSERT_TRUE(v2);
  const unsigned int read[] = {v2->bumpTiling.Value(),    v2->waveSpeed.Value(),  v2->horizon.Value(),
                               v2->depth.Value(),         v2->tintAlpha.Value(),  v2->tintFade.Value(),
                               v2->bumpAmplitude.Value(), v2->planeExtent.Value()};
  const unsigned int expected[] = {150, 60, 10, 90, 40, 30, 26, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(read[i], expected[i]) << "value " << i + 1;
  // The expected numbers fit a lake height of 0.5 - value / 200: the default 25 gives 0.375, 10
  // gives 0.45, and 100 gives 0. Wave speed 60 gives 1.2.
  EXPECT_FLOAT_EQ(v2->horizon.ScaledValue(), 0.45f);
  EXPECT_FLOAT_EQ(v2->waveSpeed.ScaledValue(), 1.2f);
  EXPECT_EQ(v2->copyDetail.Value(), 2);
  EXPECT_EQ(v2->waterColor.Value(), 0x123456u);
  EXPECT_TRUE(IsEqualGUID(v2->bumpKey.guid, kBump));
}

TEST_F(LakeReadTest, SaveWritesWhatLoadReadsAndCutsLoad) {
  const std::vector<uint8_t> bytes = LakeBytes(2).bytes();
  const auto lake = ReadWhole<FakeLake2D>(bytes);
  ASSERT_TRUE(lake);
  // Save must give back the exact version 2 bytes, field order included.
  EXPECT_EQ(SavedBytes(*lake), bytes);
  ReadEveryCut(bytes);
  ReadEveryCut(LakeBytes(1).bytes());
}

// ---- the plane and the clock ----------------------------------------------------------------

TEST(LakePlaneTest, TheLakeMirrorsTheBandAboveTheHorizon) {
  struct Case {
    float h, horizonY, horizonV, bottomV;
  };
  // The default horizon: the bottom 37.5 % shows 25..62.5 % of the picture; h 0.5 the whole
  // upper half.
  for (const Case& c : {Case{0.375f, 62.5f, 0.625f, 0.25f}, Case{0.5f, 50.0f, 0.5f, 0.0f}}) {
    // For a 200 x 100 light with h 0.375, the horizon lies at 100 * (1 - 0.375) = 62.5. The bottom
    // samples v 1 - 2h = 0.25 and the horizon v 1 - h = 0.625, so the lake mirrors the band just
    // above it.
    const QuadCorners region = LakeRegion(200.0f, 100.0f, c.h);
    EXPECT_FLOAT_EQ(region.corners[1].y, c.horizonY);
    EXPECT_FLOAT_EQ(region.corners[3].y, c.horizonY);
    EXPECT_FLOAT_EQ(region.corners[0].y, 100.0f);
    EXPECT_FLOAT_EQ(region.corners[2].x, 200.0f);
    EXPECT_FLOAT_EQ(region.corners[1].v, c.horizonV);
    EXPECT_FLOAT_EQ(region.corners[0].v, c.bottomV);
    EXPECT_FLOAT_EQ(region.corners[2].v, c.bottomV);
    EXPECT_EQ(region.corners[1].u, 0.0f);
    EXPECT_EQ(region.corners[3].u, 1.0f);
  }

  DX_V::PT2 plane[6];
  WriteLakePlane(plane, LakeRegion(200.0f, 100.0f, 0.375f), 3.0f);
  // These are two triangles over the region: (0,62.5) (0,100) (200,100) and (0,62.5) (200,100)
  // (200,62.5).
  const float xs[6] = {0, 0, 200, 0, 200, 200}, ys[6] = {62.5f, 100, 100, 62.5f, 100, 62.5f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(plane[i].x, xs[i]) << "vertex " << i;
    EXPECT_EQ(plane[i].y, ys[i]) << "vertex " << i;
  }
  EXPECT_FLOAT_EQ(plane[0].u, 0.01f) << "the bump coordinates from 0.01";
  EXPECT_FLOAT_EQ(plane[2].u, 3.0f) << "to the tiling";
  EXPECT_FLOAT_EQ(plane[2].v, 3.0f);
  EXPECT_FLOAT_EQ(plane[0].v2, 0.625f) << "the reflection's coordinates second";
}

TEST(LakePlaneTest, StripAndCopySizesStayBounded) {
  // A requested strip of 7 fits as it is. A huge one is cut to the light's 100 rows, and a lake of
  // zero or negative height yields no strip.
  EXPECT_EQ(StripHeight(37.5f, 100.0f, 7, 0.375f), 7.0f);
  EXPECT_EQ(StripHeight(37.5f, 100.0f, 4000000, 0.375f), 100.0f) << "at most the light's height";
  EXPECT_EQ(StripHeight(0.0f, 100.0f, 7, 0.0f), 0.0f) << "no lake, no strip";
  EXPECT_EQ(StripHeight(-50.0f, 100.0f, 7, -0.5f), 0.0f);

  // The side is 128 doubled once per detail step, so detail 1 gives 256 and detail 5 gives 4096.
  // Detail below 0 stays at 128. The result is capped at most, so detail 40 gives 2048, but a cap
  // of 0 still yields 128.
  const struct {
    int detail;
    unsigned int most, side;
  } sides[] = {{1, 4096, 256},  {0, 4096, 128},   {-3, 4096, 128}, {5, 4096, 4096},
               {6, 4096, 4096}, {40, 2048, 2048}, {2, 0, 128}};
  for (const auto& c : sides) EXPECT_EQ(ReflectionSide(c.detail, c.most), c.side) << "detail " << c.detail;
}

TEST(LakeClockTest, TheBumpMatrixTurnsWithTheClock) {
  FakeLake2D lake;  // wave speed 1.0
  const float* m = lake.BumpMatrix();
  const float start[4] = {0.04f, 0.0f, 0.0f, 0.04f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i], start[i]);

  // The first Advance only records the time, so going from 1.0 to 1.1 runs the clock 0.1 s. The
  // matrix is 0.04 times a rotation by 4.5 times the clock time.
  lake.Advance(1.0f);
  lake.Advance(1.1f);
  EXPECT_NEAR(lake.waveSpeed.clockTime, 0.1f, 1e-6f);
  const float x = 0.1f * 4.5f;
  EXPECT_NEAR(m[0], 0.04f * std::cos(x), 1e-6f);
  EXPECT_NEAR(m[1], -0.04f * std::sin(x), 1e-6f);
  EXPECT_NEAR(m[2], 0.04f * std::sin(x), 1e-6f);

  // The 7.9 s gap from 1.1 to 9.0 is capped to 0.2, so the clock goes from 0.1 to 0.3.
  lake.Advance(9.0f);
  EXPECT_NEAR(lake.waveSpeed.clockTime, 0.3f, 1e-6f) << "a pause moves at most 0.2 s";
  lake.Advance(2.0f);
  lake.Advance(2.05f);
  EXPECT_NEAR(lake.waveSpeed.clockTime, 0.35f, 1e-6f) << "time going back resets the last time";
  lake.Advance(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(lake.waveSpeed.clockTime, 0.35f, 1e-6f) << "a NaN clock changes nothing";
  EXPECT_TRUE(std::isfinite(m[0]));
}

// ---- on the device ------------------------------------------------------------------------

class LakeTest : public LightFramesTest {
 protected:
  // A 64 x 32 picture green in rows 0..13, red in 14..19 and blue from row 20, the default
  // horizon.
  FakeLake2D& UseLake(unsigned int horizonValue = 25) {
    // The fixture's light owns the lake once it is moved in. The returned reference stays valid
    // because the heap object itself does not move.
    auto made = std::make_unique<FakeLake2D>();
    FakeLake2D& lake = *made;
    lake.horizon.Set(horizonValue);
    light = std::move(made);
    std::vector<uint32_t> pixels(64 * 32);
    for (uint32_t i = 0; i < pixels.size(); ++i) {
      const uint32_t row = i / 64;
      // The values are ARGB: rows 0 to 13 are green, rows 14 to 19 red, and the rest blue.
      pixels[i] = row < 14 ? 0xFF00FF00 : row < 20 ? 0xFFFF0000 : 0xFF0000FF;
    }
    StoredResource record(L"rows.dds");
    const std::vector<uint8_t> bytes = MakeDdsImage(64, 32, pixels);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ShowPicture(document->LoadImageLink(record));
    return lake;
  }

  static uint8_t AlphaOf(const ColourRect& rect, int vertex) {
    void* data = nullptr;
    // A failed lock yields alpha 0, so the check fails instead of reading an unlocked buffer.
    if (FAILED(rect.VertexBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY))) return 0;
    DX_V::PC corner;
    // This copies one vertex from byte offset vertex * sizeof(PC); alpha is the colour's top byte.
    std::memcpy(&corner, static_cast<uint8_t*>(data) + vertex * sizeof(DX_V::PC), sizeof corner);
    rect.VertexBuffer()->Unlock();
    return static_cast<uint8_t>(corner.colour >> 24);
  }
};

// The dominant channel of a pixel: 'r', 'g', 'b'.
char Dominant(uint32_t rgb) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  // The comparisons are strict: r wins only if it beats both, and a tie between g and b gives 'b',
  // so grey 0x808080 reads as 'b'.
  return r > g && r > b ? 'r' : g > b ? 'g' : 'b';
}

TEST_F(LakeTest, TheTintsFadeFromTheBottomToTheStripsTop) {
  const FakeLake2D& lake = UseLake();
  // The lake fades from 63 at its bottom corners to 26 at the horizon. The strip uses that same 26
  // at two corners and 0 at the other two.
  const uint8_t lakeAlphas[4] = {63, 26, 63, 26}, stripAlphas[4] = {0, 26, 0, 26};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(AlphaOf(lake.Tint(0), i), lakeAlphas[i]) << "lake corner " << i;
    EXPECT_EQ(AlphaOf(lake.Tint(1), i), stripAlphas[i]) << "strip corner " << i;
  }
}

TEST_F(LakeTest, TheLakeShowsTheTintedMirroredBand) {
  const std::string missing = MissingBumpSupport(device());
  // Without bump support the mirrored band cannot be drawn, so the test is skipped rather than
  // failed.
  if (!missing.empty()) GTEST_SKIP() << "this device lacks " << missing;
  UseLake();
  const Pixels pixels = Frames(3);
  // The horizon lies at row 20; below it rows 19 down to 8 of the picture, mirrored.
  const struct {
    UINT y;
    char colour;
    const char* why;
  } rows[] = {{5, 'g', "the picture above"},
              {17, 'r', "the picture above, in the strip"},
              {21, 'r', "red just below the horizon"},
              {25, 'r', "still the red band"},
              {30, 'g', "the green above the band at the bottom"}};
  // The horizon is row 32 * (1 - 0.375) = 20. Lake row y shows picture row 40 - y, so row 21 shows
  // row 19 (red), row 25 row 15 (red) and row 30 row 10 (green). At row 31, the water's blue 0x40
  // = 64 times 63 / 255 is about 16.
  for (const auto& row : rows)
    EXPECT_EQ(Dominant(pixels.RgbAt(32, row.y)), row.colour)
        << row.why << ", " << std::hex << pixels.RgbAt(32, row.y);
  // The water colour (0, 0x80, 0x40) at alpha 63 over green at the bottom, 26 near the horizon.
  EXPECT_NEAR(static_cast<int>(pixels.RgbAt(32, 31) & 0xFF), 16, 6) << std::hex << pixels.RgbAt(32, 31);
  EXPECT_LT(pixels.RgbAt(32, 5) & 0xFF, 4u) << "no tint above the strip";
  EXPECT_GT(pixels.RgbAt(32, 19) & 0xFF, 2u) << "the strip's tint just above the horizon";
}

TEST_F(LakeTest, AHorizonAtTheBottomDrawsNoLake) {
  // A value of 100 puts the horizon at the bottom, so the picture draws unchanged and exact
  // colours can be compared.
  UseLake(100);
  const Pixels pixels = Frames(2);
  EXPECT_EQ(pixels.RgbAt(32, 30), 0x0000FFu) << "the picture's own bottom";
  EXPECT_EQ(pixels.RgbAt(32, 19), 0xFF0000u) << "no strip";
}

TEST_F(LakeTest, TheStoredBumpImageIsFoundByItsGuid) {
  // A 4 x 4 grey image is stored in the document under kBump before the lake exists.
  const std::vector<uint8_t> image = MakeDdsImage(4, 4, std::vector<uint32_t>(16, 0xFF808080));
  document->FileGuidImage(kBump, image.data(), static_cast<uint32_t>(image.size()));
  FakeLake2D& lake = UseLake();
  EXPECT_FALSE(lake.BumpTexture()) << "a fresh key names nothing";
  lake.bumpKey.guid = kBump;
  // Restoring device objects looks the key up again and finds the stored image.
  lake.RestoreDeviceObjects();
  EXPECT_TRUE(lake.BumpTexture());
  Frames(2);
}

TEST_F(LakeTest, AResetKeepsTheLake) {
  const std::string missing = MissingBumpSupport(device());
  if (!missing.empty()) GTEST_SKIP() << "this device lacks " << missing;
  UseLake();
  Frames(2);
  // After the device is lost and reset, the mirrored band must come back with the same row mapping
  // as before.
  ASSERT_TRUE(LoseAndResetDevice());
  const Pixels pixels = Frames(2);
  EXPECT_EQ(Dominant(pixels.RgbAt(32, 21)), 'r') << std::hex << pixels.RgbAt(32, 21);
  EXPECT_EQ(Dominant(pixels.RgbAt(32, 30)), 'g') << std::hex << pixels.RgbAt(32, 30);
}

TEST_F(LakeTest, SteadyFramesAllocateNothing) {
  UseLake();
  // Warm-up frames let one-off allocations happen before counting starts.
  DrawFrames(3);
  AllocationCounter counter;
  DrawFrames(10);
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
