#pragma once
#include <cstdint>
#include <vector>

#include "player/render/vertex_formats.h"

// The settings the code rain is built from.
struct MatrixSettings {
  int cellSize = 16;
  int density = 20;
  int changingCells = 10;
  int randomGlow = 0;
  int columnMode = 0;
  int glyphCount = 1;
};

// One glyph to draw: its cell, glyph (1..glyph count) and glow class (0 fading out,
// 1 steady, 2 bright).
struct GlyphQuad {
  int32_t column, row;
  int32_t glyph;
  int32_t glowClass;
};

// The grid of falling glyphs: per-column feeders insert glyphs (scrolling the column or at
// a row), glows fade, a few cells keep changing their glyph. Every size that stored data
// can make is bounded: the grid holds at most kMaxCells cells, a glyph count beyond a byte
// is capped, and a random pick over an empty range gives 0.
class MatrixRain {
 public:
  static constexpr int64_t kMaxCells = int64_t{1} << 20;
  static constexpr int kMaxGlyphs = 255;  // byte 0 of a cell holds the glyph

  // Cell word layout.
  static constexpr uint32_t kGlyphMask = 0xFFu;
  static constexpr uint32_t kGlowMask = 0xFF00u;
  static constexpr uint32_t kChanged = 1u << 16;
  static constexpr uint32_t kChanging = 1u << 17;

  struct Feeder {
    int remaining = 0;
    int throttle = 0;
    int row = 0;  // -1: insert at the top, scrolling the column down
  };

  // The grid of a width x height area: the cell size (at least 1) grows until the grid
  // holds at most kMaxCells cells. Sizes below 0 count as 0.
  struct Grid {
    int cellSize, width, height;
    int64_t Cells() const { return int64_t{width} * height; }
  };
  static Grid FitGrid(int cellSize, int areaWidth, int areaHeight);

  // The chance 1 in this that an idle feeder starts.
  static int Frequency(int density);

  // All cells empty, feeders at 0, the changing cells chosen.
  MatrixRain(const MatrixSettings& settings, int areaWidth, int areaHeight);

  // One frame before drawing: feeding (nothing but blanks while `full`) and reseeding.
  // Without glyphs nothing is fed.
  void Feed(bool full);
  void Reseed();
  // Walks the grid row by row: each glyph cell adds its quad to `quads` (which the caller
  // reserved, room for every cell), then changed cells fade and changing cells change.
  void Advance(std::vector<GlyphQuad>& quads);
  void ChooseChangingCells();

  // Writes `glyph` (0 erases) into column x at row y; row -1 scrolls the column down and
  // writes row 0. Rows past the grid change nothing.
  void Insert(int x, int y, int glyph);

  const Grid& grid() const { return grid_; }
  int GlyphCount() const { return glyphCount_; }
  uint32_t& Cell(int x, int y) { return cells_[static_cast<size_t>(y) * grid_.width + x]; }
  std::vector<Feeder>& Feeders() { return feeders_; }

  static int Glyph(uint32_t cell) { return static_cast<int>(cell & kGlyphMask); }
  static int Glow(uint32_t cell) { return static_cast<int8_t>((cell & kGlowMask) >> 8); }
  static uint32_t WithGlow(uint32_t cell, int glow) {
    return (cell & ~kGlowMask) | ((static_cast<uint32_t>(glow) & 0xFFu) << 8);
  }

 private:
  void UpdateCell(uint32_t& cell);

  Grid grid_;
  int density_;
  int changingCells_;
  bool randomGlow_;
  int glowSpread_ = 10;
  bool protectScroll_ = true;
  bool feedBusy_ = false;
  bool mayStartTop_;
  bool mayStartInside_;
  int glyphCount_;
  std::vector<uint32_t> cells_;
  std::vector<Feeder> feeders_;
};

// How the glyph quads are painted: cell size, glyph count, the colours (ARGB without
// alpha), the opacity and, in picture-brightness mode, a 256 x 256 brightness map that
// scales all but the bright glyphs.
struct GlyphPaint {
  float cellSize;
  int glyphCount;
  int gridWidth, gridHeight;
  uint32_t normalRgb, highlightRgb;
  float opacity;
  const float* luminance;  // null outside picture-brightness mode
};

// Four vertices per quad, corners (left, top), (left, bottom), (right, top), (right,
// bottom) with u 0..1 and v across the glyph's slice of the strip.
void WriteGlyphQuads(DX_V::PCT* out, const GlyphQuad* quads, uint32_t count, const GlyphPaint& paint);
