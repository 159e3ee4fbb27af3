/*
 * Tests the matrix code light: its archive block in versions 1 to 3, and how RestoreDeviceObjects
 * bounds the stored fields into its settings and rain grid. It also checks how the grid is split
 * into vertex batches and what rendered frames show over a picture. MatrixBytes builds the block
 * the read tests parse. MatrixLightTest installs a light with a white 16 x 64 glyph strip, red
 * normal and green highlight colours over a stored picture, then counts rendered pixels by colour.
 * Tests that check settings call RestoreDeviceObjects after changing fields, because the settings
 * are derived there.
 */
#include "effects/lights/matrix_code_light.h"

#include <gtest/gtest.h>

#include "lights/light_archive.h"
#include "lights/light_frames.h"
#include "player/render/device.h"
#include "support/allocation_counter.h"
#include "support/writing_stream.h"

namespace {

using namespace light_archive;

// ---- the stored form ----------------------------------------------------------------------

ArchiveWriter MatrixBytes(int version) {
  // Fields in stored order: cell size, density, changing cells, random glow, picture brightness,
  // column mode, the normal and highlight COLORREFs and opacity. Version 2 adds the glyph image
  // link and version 3 the draw-over flag, and the parent light block follows.
  ArchiveWriter w;
  w.Block(L"DS_MatrixCodeLight", version)
      .UInt(24)
      .UInt(35)
      .UInt(7)
      .Int(5)
      .Int(1)
      .Int(3)
      .Int(0x0000FF)
      .Int(0x00FF00)
      .UInt(30);
  if (version >= 2) w.WString(L"glyphs.dds").Int64(77);
  if (version >= 3) w.Int(1);
  ParentBlock(w);
  return w;
}

using MatrixReadTest = LightReadTest;

// Versions below 2 have no glyph link and are expected to fall back to entry 40 of assetpak.dll.
// Versions below 3 default draw-over to 0. Every version must still reach the parent block, whose
// image link is sky.png.
TEST_F(MatrixReadTest, EachVersionReadsItsFields) {
  for (int version = 1; version <= 3; ++version) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    const auto light = ReadWhole<DS_MatrixCodeLight>(MatrixBytes(version).bytes());
    ASSERT_TRUE(light);
    EXPECT_EQ(light->cellSize.Value(), 24u);
    EXPECT_EQ(light->density.Value(), 35u);
    EXPECT_EQ(light->changingCells.Value(), 7u);
    EXPECT_EQ(light->randomGlow.Value(), 5);
    EXPECT_EQ(light->pictureBrightness.Value(), 1);
    EXPECT_EQ(light->columnMode.Value(), 3);
    EXPECT_EQ(light->normalColour.Value(), 0x0000FFu);
    EXPECT_EQ(light->highlightColour.Value(), 0x00FF00u);
    // A stored opacity of 30 is expected to read as 0.7.
    EXPECT_FLOAT_EQ(light->opacity.ScaledValue(), 0.7f);
    EXPECT_EQ(light->glyphImage.Value().name, version >= 2 ? L"glyphs.dds" : L"assetpak.dll");
    EXPECT_EQ(light->glyphImage.Value().id, version >= 2 ? 77 : 40);
    EXPECT_EQ(light->drawOver.Value(), version >= 3 ? 1 : 0);
    EXPECT_EQ(light->imageLink.Value().name, L"sky.png");
  }
}

// Version 3 is the newest form, so saving must reproduce the input exactly; ReadEveryCut then
// reads every truncated copy of the same bytes.
TEST_F(MatrixReadTest, SaveWritesWhatLoadReadsAndCutsLoad) {
  const std::vector<uint8_t> bytes = MatrixBytes(3).bytes();
  const auto light = ReadWhole<DS_MatrixCodeLight>(bytes);
  ASSERT_TRUE(light);
  EXPECT_EQ(SavedBytes(*light), bytes);
  ReadEveryCut(bytes);
}

// ---- on the device ------------------------------------------------------------------------

constexpr unsigned long kRed = 0x0000FF;    // COLORREF
// As COLORREFs the red byte is lowest, so kRed shows up as 0xFF0000 and kGreen as 0x00FF00 in the
// RgbAt counts below.
constexpr unsigned long kGreen = 0x00FF00;  // COLORREF

class MatrixLightTest : public LightFramesTest {
 protected:
  // A matrix light with a 16 x 64 white strip, glyphs of `cell` pixels.
  DS_MatrixCodeLight& UseMatrix(unsigned int cell, const DS_ImageFileLink& picture) {
    // The light is configured before the fixture takes ownership, and ShowPicture comes last. The
    // returned reference stays valid only until the next UseMatrix replaces the fixture's light.
    auto made = std::make_unique<DS_MatrixCodeLight>();
    DS_MatrixCodeLight& matrix = *made;
    matrix.glyphImage = StorePicture(16, 64, 0xFFFFFFFF);
    matrix.cellSize.Value() = cell;
    matrix.density.Value() = 100;
    matrix.normalColour.Value() = kRed;
    matrix.highlightColour.Value() = kGreen;
    light = std::move(made);
    ShowPicture(picture);
    return matrix;
  }
};

// Counts the pixels whose RgbAt value equals rgb; the tests use it to tell glyph colours from
// picture colours.
int CountRgb(const Pixels& pixels, uint32_t rgb) {
  int n = 0;
  for (UINT y = 0; y < pixels.height; ++y)
    for (UINT x = 0; x < pixels.width; ++x) n += pixels.RgbAt(x, y) == rgb ? 1 : 0;
  return n;
}

TEST_F(MatrixLightTest, RestoreAppliesTheSettingsWithinBounds) {
  struct Case {
    unsigned int cellSize, density;
    int cellApplied, densityApplied;
  };
  // A cell size or density of 0 is raised to 1 and a density of 150 is lowered to 100, while the
  // strip always yields 6 glyphs.
  for (const Case& c : {Case{16, 20, 16, 20}, Case{0, 0, 1, 1}, Case{4, 150, 4, 100}}) {
    DS_MatrixCodeLight& matrix = UseMatrix(c.cellSize, StorePicture(64, 32, 0xFF000000));
    matrix.density.Value() = c.density;
    matrix.RestoreDeviceObjects();
    EXPECT_EQ(matrix.settings.cellSize, c.cellApplied);
    EXPECT_EQ(matrix.settings.density, c.densityApplied);
    EXPECT_EQ(matrix.settings.glyphCount, 6) << "a 16 x 64 strip";
  }
}

// Stored values that would divide by 0, overflow or loop for long finish at once.
TEST_F(MatrixLightTest, HostileSettingsStayBounded) {
  // A 1 x 1024 strip would offer more glyphs than byte 0 of a cell can index, so the count must
  // stop at 255. A changing-cell count of four billion must finish within the restore.
  DS_MatrixCodeLight& matrix = UseMatrix(4, StorePicture(64, 32, 0xFF0000FF));
  matrix.glyphImage = StorePicture(1, 1024, 0xFFFFFFFF);
  matrix.changingCells.Value() = 4000000000u;
  matrix.RestoreDeviceObjects();
  EXPECT_EQ(matrix.settings.glyphCount, 255) << "byte 0 of a cell holds the glyph";
  Frames(3);

  // A cell size of four billion must give a single cell rather than an overflowed or empty grid,
  // and frames must still draw.
  matrix.cellSize.Value() = 4000000000u;
  matrix.RestoreDeviceObjects();
  EXPECT_EQ(matrix.Rain()->grid().Cells(), 1);
  Frames(3);
}

TEST_F(MatrixLightTest, BatchesCoverTheSceneGrid) {
  // 800 x 600 at 16 pixels gives (800/16 + 1) × (600/16 + 1) = 51 × 38 = 1938 cells, which fits
  // one batch of 16383 quads.
  DS_MatrixCodeLight& matrix = UseMatrix(16, StorePicture(800, 600, 0xFF000000));
  ASSERT_TRUE(matrix.Rain());
  EXPECT_EQ(matrix.Rain()->grid().Cells(), 1938);
  EXPECT_EQ(matrix.BatchCount(), 1u);
  EXPECT_EQ(matrix.BatchCapacity(), 16383u) << "a whole batch";

  // At cell size 1 the grid is 801 × 601 = 481401 cells, and 29 batches hold only 475107, so 30
  // batches are needed.
  matrix.cellSize.Value() = 1;
  matrix.RestoreDeviceObjects();
  EXPECT_EQ(matrix.Rain()->grid().Cells(), 481401);
  EXPECT_EQ(matrix.BatchCount(), 30u);
  EXPECT_EQ(matrix.BatchCapacity(), 30u * 16383u);
}

// A grid with a glyph in every cell is not "full": the feeders go on writing glyphs.
TEST_F(MatrixLightTest, AScreenFullOfGlyphsIsFedGlyphs) {
  // 64 x 32 at 16 pixels gives a 5 x 3 grid of 15 cells, each then filled with a steady glyph.
  DS_MatrixCodeLight& matrix = UseMatrix(16, StorePicture(64, 32, 0xFF000000));
  MatrixRain& rain = *matrix.Rain();
  const int cells = static_cast<int>(rain.grid().Cells());
  ASSERT_EQ(cells, 15);
  for (int y = 0; y < rain.grid().height; ++y)
    for (int x = 0; x < rain.grid().width; ++x) rain.Cell(x, y) = 1;  // glyph 1, steady, not changing
  // Every feeder gets the same primed state so each column feeds on the next frame. The check on
  // row 0 then proves that a grid with no free cell is not treated as full.
  for (MatrixRain::Feeder& feeder : rain.Feeders()) feeder = {10, 0, -1};
  DrawFrames(2);  // the first frame's quads fill the grid; the second frame's feed follows
  EXPECT_EQ(matrix.Quads().size(), static_cast<size_t>(cells)) << "no blank fed in";
  for (int x = 0; x < rain.grid().width; ++x) EXPECT_NE(MatrixRain::Glyph(rain.Cell(x, 0)), 0) << x;
}

TEST_F(MatrixLightTest, NormalAndHighlightGlyphsAppearOverThePicture) {
  // Twelve frames over a blue picture must show all three colours: red normal glyphs, green
  // highlights and the picture between them.
  UseMatrix(4, StorePicture(64, 32, 0xFF0000FF));
  const Pixels pixels = Frames(12);
  EXPECT_GT(CountRgb(pixels, 0xFF0000), 0) << "normal glyphs";
  EXPECT_GT(CountRgb(pixels, 0x00FF00), 0) << "highlight glyphs";
  EXPECT_GT(CountRgb(pixels, 0x0000FF), 0) << "the picture between them";
}

TEST_F(MatrixLightTest, PictureBrightnessLeavesTransparentBlackUnderTheGlyphs) {
  // With picture brightness on, the picture itself is not drawn: no white remains and black shows
  // between glyphs. Red glyphs stay whole because a white picture gives full brightness.
  DS_MatrixCodeLight& matrix = UseMatrix(4, StorePicture(64, 32, 0xFFFFFFFF));
  matrix.pictureBrightness.Value() = 1;
  matrix.RestoreDeviceObjects();
  const Pixels pixels = Frames(12);
  EXPECT_EQ(CountRgb(pixels, 0xFFFFFF), 0) << "the picture is not shown";
  EXPECT_GT(CountRgb(pixels, 0x000000), 0);
  EXPECT_GT(CountRgb(pixels, 0xFF0000), 0) << "a white picture leaves normal glyphs whole";
}

TEST_F(MatrixLightTest, ADarkPictureHidesAllButTheBrightGlyphs) {
  // Over a black picture, normal glyphs take zero brightness and vanish, while highlights ignore
  // brightness and stay green.
  DS_MatrixCodeLight& matrix = UseMatrix(4, StorePicture(64, 32, 0xFF000000));
  matrix.pictureBrightness.Value() = 1;
  matrix.RestoreDeviceObjects();
  const Pixels pixels = Frames(12);
  EXPECT_EQ(CountRgb(pixels, 0xFF0000), 0) << "normal glyphs take the picture's brightness";
  EXPECT_GT(CountRgb(pixels, 0x00FF00), 0) << "bright glyphs do not";
}

TEST_F(MatrixLightTest, DrawOverPutsGlyphsOverObjects) {
  // A white object covering the whole 64 x 32 scene hides every red glyph, unless the light draws
  // over objects.
  const auto objects = Objects({Quad(1, {0, 0, 64, 32}, 0xFFFFFFFF)});
  UseMatrix(4, StorePicture(64, 32, 0xFF000000));
  EXPECT_EQ(CountRgb(Frames(12, objects), 0xFF0000), 0) << "under the object";
  DS_MatrixCodeLight& over = UseMatrix(4, StorePicture(64, 32, 0xFF000000));
  over.drawOver.Value() = 1;
  EXPECT_GT(CountRgb(Frames(12, objects), 0xFF0000), 0) << "over the object";
}

TEST_F(MatrixLightTest, AMissingStripDrawsThePictureAlone) {
  // A glyph link that cannot be loaded must leave the light with no quads and the blue picture
  // covering all 64 x 32 pixels.
  auto made = std::make_unique<DS_MatrixCodeLight>();
  made->glyphImage = DS_ImageFileLink{0, L"missing.dds"};
  made->density.Value() = 100;
  made->normalColour.Value() = kRed;
  light = std::move(made);
  ShowPicture(StorePicture(64, 32, 0xFF0000FF));
  const Pixels pixels = Frames(12);
  EXPECT_EQ(CountRgb(pixels, 0x0000FF), 64 * 32);
  EXPECT_TRUE(static_cast<DS_MatrixCodeLight&>(*light).Quads().empty());
}

TEST_F(MatrixLightTest, AResetKeepsThePictureAndTheGlyphs) {
  UseMatrix(4, StorePicture(64, 32, 0xFF0000FF));
  Frames(12);
  // After the device is lost and reset, both the picture and glyphs must reappear, so the light's
  // device objects are rebuilt by the reset.
  ASSERT_TRUE(LoseAndResetDevice());
  const Pixels pixels = Frames(3);
  EXPECT_GT(CountRgb(pixels, 0x0000FF), 0);
  EXPECT_GT(CountRgb(pixels, 0xFF0000) + CountRgb(pixels, 0x00FF00), 0);
}

TEST_F(MatrixLightTest, SteadyFramesAllocateNothing) {
  // Five warm-up frames run first, then the counter, which counts from its construction, must see
  // no allocation over twenty frames with random glow and picture brightness both on.
  DS_MatrixCodeLight& matrix = UseMatrix(4, StorePicture(64, 32, 0xFF0000FF));
  matrix.randomGlow.Value() = 1;
  matrix.pictureBrightness.Value() = 1;
  matrix.RestoreDeviceObjects();
  DrawFrames(5);
  AllocationCounter counter;
  DrawFrames(20);
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
