/*
 * Unit tests for MatrixRain, the cell grid behind the matrix light, and for WriteGlyphQuads, which
 * turns emitted GlyphQuads into vertices. Each frame is driven as Feed, Reseed, Advance. Feed
 * writes glyphs or blanks into the columns, and Advance emits a quad for changed cells and steps
 * their glow. A cell packs a glyph, a glow and flag bits, read through Glyph, Glow, kChanging and
 * kChanged. The tests seed std::rand so the rain's random choices repeat.
 */
#include "effects/lights/matrix_rain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Density is fixed at 100 and random glow on; column mode defaults to 2 and changing cells to 1.
MatrixSettings Settings(int cellSize, int glyphCount, int columnMode = 2, int changing = 1) {
  MatrixSettings s;
  s.cellSize = cellSize;
  s.density = 100;
  s.changingCells = changing;
  s.randomGlow = 1;
  s.columnMode = columnMode;
  s.glyphCount = glyphCount;
  return s;
}

// Counts cells carrying the kChanging flag.
int CountChanging(MatrixRain& rain) {
  int n = 0;
  for (int y = 0; y < rain.grid().height; ++y)
    for (int x = 0; x < rain.grid().width; ++x) n += (rain.Cell(x, y) & MatrixRain::kChanging) ? 1 : 0;
  return n;
}

TEST(MatrixRainTest, TheGridFollowsTheAreaAndStaysBounded) {
  struct Case {
    int cellSize, width, height;
    int gridWidth, gridHeight, cellSizeUsed;
  };
  // Each grid side is size / cell + 1, so 800/16 + 1 = 51. On 4000 x 4000, cell size 3 would give
  // 1334² = 1779556 cells, over 2^20, while cell size 4 gives 1001² = 1002001, which fits.
  const Case cases[] = {
      {16, 800, 600, 51, 38, 16},      // 1,938 cells
      {1, 800, 600, 801, 601, 1},      // 481,401 cells, within the bound
      {0, 10, 5, 11, 6, 1},            // a cell size of 0 counts as 1
      {16, 0, 0, 1, 1, 16},            // no area: one cell
      {16, -50, -7, 1, 1, 16},         // negative sizes count as 0
      {1, 4000, 4000, 1001, 1001, 4},  // grown until at most 2^20 cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cellSize << " over " << c.width << " x " << c.height);
    const MatrixRain::Grid g = MatrixRain::FitGrid(c.cellSize, c.width, c.height);
    EXPECT_EQ(g.width, c.gridWidth);
    EXPECT_EQ(g.height, c.gridHeight);
    EXPECT_EQ(g.cellSize, c.cellSizeUsed);
  }
  // The chosen size must fit kMaxCells while one size smaller must not, so FitGrid picks the
  // smallest fitting cell size, not just any fitting one.
  const MatrixRain::Grid huge = MatrixRain::FitGrid(1, 16777216, 16777216);
  EXPECT_LE(huge.Cells(), MatrixRain::kMaxCells);
  const int64_t smaller = 16777216 / (huge.cellSize - 1) + 1;
  EXPECT_GT(smaller * smaller, MatrixRain::kMaxCells) << "the smallest cell size that fits";
}

TEST(MatrixRainTest, FrequencyFollowsDensityBands) {
  // Each pair is a density and its expected frequency, with pairs at band edges such as 9 and 10
  // or 89 and 90; frequency falls stepwise as density rises.
  const int cases[][2] = {{0, 85},  {9, 85}, {10, 60}, {14, 60}, {19, 45}, {24, 25}, {29, 20}, {34, 15},
                          {44, 10}, {49, 8}, {54, 7},  {64, 5},  {79, 3},  {89, 2},  {90, 1},  {100, 1}};
  for (const auto& c : cases) EXPECT_EQ(MatrixRain::Frequency(c[0]), c[1]) << "density " << c[0];
}

TEST(MatrixRainTest, ChangingCellsArePickedOnceEachAtMost) {
  std::srand(3);
  // A count of 0 or 1 marks no cell, and a count of 4 marks between 1 and 3. The 16 x 16 tiny case
  // has a 2 x 2 grid, so at most 4 cells can be marked.
  for (int changing : {0, 1}) {
    MatrixRain rain(Settings(16, 6, 2, changing), 800, 600);
    EXPECT_EQ(CountChanging(rain), 0) << "changing cells " << changing << " chooses none";
  }
  MatrixRain few(Settings(16, 6, 2, 4), 800, 600);
  EXPECT_GE(CountChanging(few), 1);
  EXPECT_LE(CountChanging(few), 3);
  // A stored count far beyond the grid stops at one pick per cell (and finishes at once).
  MatrixRain tiny(Settings(16, 6, 2, 1 << 30), 20, 20);
  EXPECT_GE(CountChanging(tiny), 1);
  EXPECT_LE(CountChanging(tiny), 4);
}

TEST(MatrixRainTest, InsertingScrollsWritesOrProtects) {
  std::srand(5);
  // Height 30 at cell size 10 gives 30/10 + 1 = 4 rows, and width 0 gives one column. Row −1 means
  // pushing at the top: the column scrolls down one row and moved cells are marked changed.
  MatrixRain rain(Settings(10, 6), 0, 30);  // one column of 4 rows
  ASSERT_EQ(rain.grid().height, 4);
  rain.Insert(0, -1, 3);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 0)), 3);
  EXPECT_EQ(MatrixRain::Glow(rain.Cell(0, 0)), 0);
  rain.Insert(0, -1, 4);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 0)), 4);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 1)), 3) << "moved down one row";
  EXPECT_TRUE(rain.Cell(0, 1) & MatrixRain::kChanged);

  // A blank above a glyph: the glyph stays and fades out instead of being overwritten.
  rain.Insert(0, -1, 0);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 0)), 0);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 1)), 4);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 2)), 3);
  // A second blank does not scroll: the glyph under the blank keeps its place and gets glow −1,
  // which Advance treats as erase.
  rain.Insert(0, -1, 0);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 1)), 4) << "protected";
  EXPECT_EQ(MatrixRain::Glow(rain.Cell(0, 1)), -1);

  // A row inside the grid is written in place with a random glow of 1 or 2, without scrolling.
  rain.Insert(0, 2, 5);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(0, 2)), 5);
  EXPECT_GE(MatrixRain::Glow(rain.Cell(0, 2)), 1);
  EXPECT_LE(MatrixRain::Glow(rain.Cell(0, 2)), 2);
  const uint32_t before = rain.Cell(0, 3);
  rain.Insert(0, 4, 6);  // past the grid
  rain.Insert(0, 99, 6);
  EXPECT_EQ(rain.Cell(0, 3), before);
}

TEST(MatrixRainTest, ChangedCellsFadeAndEmitByGlowClass) {
  std::srand(7);
  // Width 20 at cell size 10 gives three columns, and height 0 one row. Glow 0 is expected to emit
  // class 1, glow 2 class 2 and glow −1 class 0, the fading class.
  MatrixRain rain(Settings(10, 6), 20, 0);  // three columns, one row
  rain.Cell(0, 0) = 2u | MatrixRain::kChanged;
  rain.Cell(1, 0) = MatrixRain::WithGlow(3u, 2) | MatrixRain::kChanged;
  rain.Cell(2, 0) = MatrixRain::WithGlow(4u, -1) | MatrixRain::kChanged;
  std::vector<GlyphQuad> quads;
  quads.reserve(3);
  rain.Advance(quads);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].glowClass, 1);
  EXPECT_EQ(quads[1].glowClass, 2);
  EXPECT_EQ(quads[2].glowClass, 0);
  EXPECT_EQ(quads[1].glyph, 3);
  EXPECT_EQ(quads[2].column, 2);

  // After one step the steady glyph loses kChanged, glow 2 drops to 1 and stays changed, and the
  // −1 cell is cleared.
  EXPECT_FALSE(rain.Cell(0, 0) & MatrixRain::kChanged) << "a steady glyph settles";
  EXPECT_EQ(MatrixRain::Glow(rain.Cell(1, 0)), 1);
  EXPECT_TRUE(rain.Cell(1, 0) & MatrixRain::kChanged);
  EXPECT_EQ(MatrixRain::Glyph(rain.Cell(2, 0)), 0) << "a glow of -1 erases the glyph";
  EXPECT_EQ(MatrixRain::Glow(rain.Cell(2, 0)), 0);

  quads.clear();
  rain.Advance(quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[1].glowClass, 2) << "glow 1 is still bright";
}

// Whatever the grid, the rain keeps its cells in range and emits at most one quad a cell.
TEST(MatrixRainTest, TinyGridsKeepTheirInvariants) {
  // Sizes include zero and less than one cell in each direction, under every column mode. srand is
  // reset per case so any failing frame repeats.
  const int sizes[][2] = {{0, 0}, {1, 1}, {9, 0}, {0, 40}, {17, 17}, {40, 9}};
  for (int mode = 0; mode <= 2; ++mode) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << size[0] << " x " << size[1]);
      std::srand(11);
      MatrixRain rain(Settings(8, 6, mode, 3), size[0], size[1]);
      const MatrixRain::Grid& g = rain.grid();
      std::vector<GlyphQuad> quads;
      // One quad per cell is the most Advance may emit, as checked below.
      quads.reserve(static_cast<size_t>(g.Cells()));
      for (int frame = 0; frame < 300; ++frame) {
        quads.clear();
        rain.Feed(false);
        rain.Reseed();
        rain.Advance(quads);
        ASSERT_LE(quads.size(), static_cast<size_t>(g.Cells()));
        for (const GlyphQuad& q : quads) {
          ASSERT_GE(q.glyph, 1);
          ASSERT_LE(q.glyph, 6);
          ASSERT_LT(q.column, g.width);
          ASSERT_LT(q.row, g.height);
        }
        for (const MatrixRain::Feeder& f : rain.Feeders()) {
          ASSERT_GE(f.throttle, 0);
          ASSERT_LE(f.throttle, 8);
          ASSERT_GE(f.row, -1);
        }
      }
    }
  }
}

TEST(MatrixRainTest, FeedingFollowsGlyphsAndTheFullFlag) {
  std::srand(13);
  // quads is never cleared in this loop, so empty means that not one quad was emitted in 100
  // frames.
  MatrixRain none(Settings(8, 0), 64, 32);
  std::vector<GlyphQuad> quads;
  quads.reserve(static_cast<size_t>(none.grid().Cells()));
  for (int frame = 0; frame < 100; ++frame) {
    none.Feed(false);
    none.Reseed();
    none.Advance(quads);
  }
  EXPECT_TRUE(quads.empty()) << "no glyphs: nothing is fed";

  MatrixRain full(Settings(8, 6, 0), 64, 32);
  // Feed(true) writes only blanks, so nothing is emitted, yet feeder 0 still advances to 4
  // remaining. A normal feed afterwards emits glyphs again.
  for (MatrixRain::Feeder& f : full.Feeders()) f = {5, 0, -1};
  full.Feed(true);
  full.Advance(quads);
  EXPECT_TRUE(quads.empty()) << "a full frame feeds blanks";
  EXPECT_EQ(full.Feeders()[0].remaining, 4);
  full.Feed(false);
  full.Advance(quads);
  EXPECT_FALSE(quads.empty());
}

TEST(MatrixRainTest, GlyphQuadsArePaintedByClassAndBrightness) {
  // The map is 256 x 256, so cell (1, 2) of a 4 x 4 grid samples row 2/4 × 256 = 128 and column
  // 1/4 × 256 = 64, which holds 0.5.
  std::vector<float> luminance(256 * 256, 1.0f);
  luminance[128 * 256 + 64] = 0.5f;  // column 1 of 4, row 2 of 4
  const GlyphPaint paint{16.0f, 4, 4, 4, 0x0000FF, 0x00FF00, 0.8f, luminance.data()};
  // Four vertices per quad. Alpha for the normal quad is 0.8 × 0.5 = 0.4, about 0x66. The
  // highlight keeps 0.8, about 0xCC, and the fading quad halves 0.8 to 0.4.
  const GlyphQuad quads[] = {{1, 2, 3, 1}, {1, 2, 3, 2}, {0, 0, 1, 0}};
  DX_V::PCT v[12];
  WriteGlyphQuads(v, quads, 3, paint);
  EXPECT_EQ(v[0].colour, 0x660000FFu) << "normal, 0.8 x 0.5 brightness";
  EXPECT_EQ(v[4].colour, 0xCC00FF00u) << "highlight ignores the brightness";
  EXPECT_EQ(v[8].colour, 0x660000FFu) << "fading: half alpha";
  // Corners of cell (1, 2) at 16 pixels, glyph 3 of 4.
  EXPECT_FLOAT_EQ(v[0].x, 16.0f);
  EXPECT_FLOAT_EQ(v[0].y, 32.0f);
  EXPECT_FLOAT_EQ(v[3].x, 32.0f);
  EXPECT_FLOAT_EQ(v[3].y, 48.0f);
  EXPECT_FLOAT_EQ(v[0].v, 0.5f);
  EXPECT_FLOAT_EQ(v[1].v, 0.75f);
  EXPECT_FLOAT_EQ(v[1].y, 48.0f);
  EXPECT_FLOAT_EQ(v[2].u, 1.0f);
  EXPECT_FLOAT_EQ(v[2].x, 32.0f);
  EXPECT_FLOAT_EQ(v[2].y, 32.0f);

  // With opacity 1 and no luminance map, alpha is a full 255.
  const GlyphPaint bright{8.0f, 4, 4, 4, 0x0000FF, 0x00FF00, 1.0f, nullptr};
  WriteGlyphQuads(v, quads, 1, bright);
  EXPECT_EQ(v[0].colour >> 24, 255u);
}

}  // namespace
