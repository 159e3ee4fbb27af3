/*
 * Runs the falling-glyph grid and turns it into vertices. Each cell is one 32-bit word holding a
 * glyph byte, a signed glow byte and the changed and changing flags; per-column feeders write
 * glyphs into it through Insert. The light calls Feed and Reseed, then Advance, which lists every
 * lit cell as a quad before fading changed cells. WriteGlyphQuads then paints those quads. Every
 * random choice comes from rand(), so the order of draws fixes the run for a given seed.
 */
#include "effects/lights/matrix_rain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/params/scaled_param.h"

namespace {

// rand() % n, or 0 when n is not positive; rand() is drawn either way, so the order of
// draws stays the same.
int RandMod(int n) {
  const int r = std::rand();
  return n > 0 ? r % n : 0;
}

}  // namespace

// Example: cell 16 over 1920 x 1080 gives 121 x 68 cells (1080 / 16 = 67, plus 1). Cell 1 over
// 4096 x 4096 starts at 4 from the square-root bound, but the +1 per side still gives 1050625
// cells, so the loop steps to 5 and returns 820 x 820.
MatrixRain::Grid MatrixRain::FitGrid(int cellSize, int areaWidth, int areaHeight) {
  const int64_t w = std::max(areaWidth, 0);
  const int64_t h = std::max(areaHeight, 0);
  int64_t size = std::max(cellSize, 1);
  // A grid of at most kMaxCells cells needs cells at least sqrt(w h / kMaxCells) wide.
  const double least = std::floor(std::sqrt(static_cast<double>(w) * static_cast<double>(h) / kMaxCells));
  size = std::max<int64_t>(size, static_cast<int64_t>(least));
  while ((w / size + 1) * (h / size + 1) > kMaxCells) ++size;
  return {static_cast<int>(size), static_cast<int>(w / size + 1), static_cast<int>(h / size + 1)};
}

// The first band whose bound exceeds the density wins: density 20 gives 1 in 25 and density 5
// gives 1 in 85. From 90 up every idle feeder starts.
int MatrixRain::Frequency(int density) {
  static constexpr int kBounds[][2] = {{10, 85}, {15, 60}, {20, 45}, {25, 25}, {30, 20}, {35, 15},
                                       {45, 10}, {50, 8},  {55, 7},  {65, 5},  {80, 3},  {90, 2}};
  for (const auto& bound : kBounds)
    if (density < bound[0]) return bound[1];
  return 1;
}

MatrixRain::MatrixRain(const MatrixSettings& settings, int areaWidth, int areaHeight)
    : grid_(FitGrid(settings.cellSize, areaWidth, areaHeight)),
      density_(settings.density),
      changingCells_(settings.changingCells),
      randomGlow_(settings.randomGlow != 0),
      mayStartTop_(settings.columnMode != 1),
      mayStartInside_(settings.columnMode != 0),
      glyphCount_(std::clamp(settings.glyphCount, 0, kMaxGlyphs)),
      cells_(static_cast<size_t>(grid_.Cells()), 0u),
      feeders_(static_cast<size_t>(grid_.width)) {
  // cells_ and feeders_ are sized from grid_, which is declared and so built before them.
  ChooseChangingCells();
}

void MatrixRain::ChooseChangingCells() {
  // Old marks are cleared first, so re-choosing replaces the set instead of adding to it.
  for (uint32_t& cell : cells_) cell &= ~kChanging;
  // Settings of 0 or 1 pick nothing. Picks may repeat, so fewer cells than this can end up marked.
  const int64_t picks = std::min<int64_t>(int64_t{changingCells_} - 1, grid_.Cells());
  for (int64_t i = 0; i < picks; ++i) {
    const int x = RandMod(grid_.width);
    const int y = RandMod(grid_.height);
    Cell(x, y) |= kChanging;
  }
}

void MatrixRain::Insert(int x, int y, int glyph) {
  if (y >= grid_.height) return;
  const uint32_t value = static_cast<uint32_t>(glyph) & kGlyphMask;
  if (y < 0) {
    // The glyph and glow move; a cell's changing mark stays where it was chosen.
    constexpr uint32_t kMoving = kGlyphMask | kGlowMask;
    for (int row = grid_.height - 1; row > 0; --row) {
      uint32_t& below = Cell(x, row);
      const uint32_t above = Cell(x, row - 1);
      // A glyph whose upper neighbour is empty gets glow -1 instead of being erased. It is drawn
      // once more at half alpha, and UpdateCell then clears it.
      if (protectScroll_ && Glyph(below) != 0 && Glyph(above) == 0)
        below = WithGlow(below, -1) | kChanged;  // fades out in place instead
      else
        below = (below & ~kMoving) | (above & kMoving) | kChanged;
    }
    uint32_t& top = Cell(x, 0);
    top = (top & ~kMoving) | value | kChanged;
    return;
  }
  uint32_t& cell = Cell(x, y);
  cell = (cell & ~kGlyphMask) | value | kChanged;
  // A new glyph starts with glow 1 or 2, so it draws bright until it counts down to 0.
  if (value != 0) cell = WithGlow(cell, (std::rand() & 1) + 1);
}

void MatrixRain::Feed(bool full) {
  if (glyphCount_ == 0) return;
  for (int x = 0; x < grid_.width; ++x) {
    Feeder& feeder = feeders_[x];
    if (feeder.throttle > 0) {
      --feeder.throttle;
    } else {
      int glyph = 0;
      if (feeder.remaining > 0) {
        // While the grid is full, the feeder still counts down its run but writes blanks.
        glyph = full ? 0 : RandMod(glyphCount_) + 1;
        --feeder.remaining;
      }
      Insert(x, feeder.row, glyph);
      // A feeder at row -1 stays there and keeps scrolling its column. Others step down one row
      // per insert until Insert ignores rows past the grid.
      if (feeder.row >= 0) ++feeder.row;
    }
    // This is drawn for every column, fed or not, and pauses it for 0 to 8 frames.
    if (std::rand() % 10 == 0) feeder.throttle = std::rand() % 5 + std::rand() % 5;
  }
}

void MatrixRain::Reseed() {
  if (glyphCount_ == 0) return;
  if (randomGlow_) {
    // Example: width 121 gives RandMod(600) / 5 - 1, so -1 to 118 flares. Only steady lit cells
    // flare, with a glow of 0 to 19 frames.
    const int flares = RandMod(grid_.width / 2 * glowSpread_) / 5 - 1;
    for (int i = 0; i < flares; ++i) {
      const int x = RandMod(grid_.width);
      const int y = RandMod(grid_.height);
      uint32_t& cell = Cell(x, y);
      if (Glyph(cell) != 0 && Glow(cell) == 0) cell = WithGlow(cell, std::rand() % 20) | kChanged;
    }
  }
  const int frequency = Frequency(density_);
  for (Feeder& feeder : feeders_) {
    if (!feedBusy_ && feeder.remaining > 0) continue;
    if (std::rand() % frequency != 0) continue;
    feeder.remaining = RandMod(grid_.height) + 3;
    feeder.throttle = std::rand() % 5 + std::rand() % 5;
    // Three runs in four are blank, and a blank run erases its column as it moves.
    if (std::rand() & 3) feeder.remaining = 0;  // a blank run, which erases
    // Column mode 0 starts only at the top, mode 1 only inside the upper half, and any other mode
    // picks either.
    const bool inside = mayStartTop_ && mayStartInside_ ? (std::rand() & 1) != 0 : mayStartInside_;
    feeder.row = inside ? RandMod(grid_.height / 2) : -1;
  }
  if (std::rand() % 500 == 0) ChooseChangingCells();
}

void MatrixRain::UpdateCell(uint32_t& cell) {
  cell &= ~kChanged;
  const int old = Glow(cell);
  if (old > 0) cell = WithGlow(cell, old - 1);
  if (old < 0) {
    cell = WithGlow(cell, old + 1);
    if (old == -1) cell &= ~kGlyphMask;
  }
  // A cell stays marked changed while its glow is not 0, so it keeps fading frame after frame.
  if (old != 0) cell |= kChanged;
  if ((cell & kChanging) && Glyph(cell) != 0)
    cell = (cell & ~kGlyphMask) | static_cast<uint32_t>(RandMod(glyphCount_)) | kChanged;
}

void MatrixRain::Advance(std::vector<GlyphQuad>& quads) {
  for (int y = 0; y < grid_.height; ++y) {
    for (int x = 0; x < grid_.width; ++x) {
      uint32_t& cell = Cell(x, y);
      const int glyph = Glyph(cell);
      if (glyph != 0) {
        const int glow = Glow(cell);
        // Positive glow or a changing mark is bright, 0 is steady and negative is fading.
        const int glowClass = glow > 0 || (cell & kChanging) ? 2 : glow == 0 ? 1 : 0;
        // The quad is taken before UpdateCell runs, so it shows the cell as the frame found it.
        quads.push_back({x, y, glyph, glowClass});
      }
      if (cell & kChanged) UpdateCell(cell);
    }
  }
}

void WriteGlyphQuads(DX_V::PCT* out, const GlyphQuad* quads, uint32_t count, const GlyphPaint& paint) {
  const float half = paint.cellSize * 0.5f;
  // Glyph g covers v from (g - 1) / n to g / n of the strip; with n = 4, glyph 2 spans 0.25 to
  // 0.5.
  const float slice = paint.glyphCount > 0 ? 1.0f / static_cast<float>(paint.glyphCount) : 0.0f;
  for (uint32_t i = 0; i < count; ++i, out += 4) {
    const GlyphQuad& q = quads[i];
    float alpha = paint.opacity;
    if (q.glowClass == 0) alpha *= 0.5f;
    if (paint.luminance && q.glowClass != 2) {
      const auto index = [](int cell, int cells) {
        return std::clamp(static_cast<int>(static_cast<float>(cell) / static_cast<float>(cells) * 256.0f), 0,
                          255);
      };
      // A cell maps onto the 256-wide map by its fraction of the grid: row 34 of 68 reads map row
      // 128.
      alpha *= paint.luminance[index(q.row, paint.gridHeight) * 256 + index(q.column, paint.gridWidth)];
    }
    const D3DCOLOR colour = (static_cast<D3DCOLOR>(SaturateToByte(alpha * 255.0f)) << 24) |
                            (q.glowClass == 2 ? paint.highlightRgb : paint.normalRgb);
    const float cx = static_cast<float>(q.column) * half * 2.0f + half;
    const float cy = static_cast<float>(q.row) * half * 2.0f + half;
    const float v0 = static_cast<float>(q.glyph - 1) * slice;
    const float v1 = static_cast<float>(q.glyph) * slice;
    out[0] = {cx - half, cy - half, 0.0f, colour, 0.0f, v0};
    out[1] = {cx - half, cy + half, 0.0f, colour, 0.0f, v1};
    out[2] = {cx + half, cy - half, 0.0f, colour, 1.0f, v0};
    out[3] = {cx + half, cy + half, 0.0f, colour, 1.0f, v1};
  }
}
