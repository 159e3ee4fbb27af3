#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "player/render/vertex_formats.h"

// The water surface of the water-ring light: a height field on a grid (heights along y,
// the surface in its own x-z plane), stepped as a damped wave, with drops that start
// rings. Everything here works on plain memory; the light owns the device buffers.
class RippleSurface {
 public:
  static constexpr int64_t kMaxCells = 65536;  // 16-bit indices reach every vertex
  static constexpr int kLeastSide = 4;
  // A sixteenth of a pixel: more than the device's rounding of a row's place.
  static constexpr float kCoverMargin = 1.0f / 16;

  // One entry per quantised cosine between the normal and the eye direction.
  struct Refraction {
    float bend;      // weight of the normal in the refracted direction
    float scale;     // scale of the refracted direction
    uint32_t alpha;  // the vertex colour: black with this alpha byte on top
  };
  // The process's table, built on first use.
  static const std::array<Refraction, 256>& RefractionTable();

  struct GridSize {
    int width, height;
  };
  // The grid for the light's scale value k and the surface's extent and row density (in
  // percent): k not finite or not above 0 counts as 1; each side is even and at least
  // kLeastSide, the product at most kMaxCells.
  static GridSize FitGrid(float k, unsigned int extent, unsigned int rowDensity);

  // The surface values from the stored parameters.
  static float HeightScale(unsigned int waveHeight) { return 1.0f + static_cast<float>(waveHeight) * 0.02f; }
  static float DropStrength(unsigned int strength) {
    return static_cast<float>(strength) * 0.01f * 0.7f + 0.1f;
  }
  static float Damping(unsigned int damping);
  static float RefractionDepth(unsigned int depth) { return static_cast<float>(depth) * 0.01f; }

  // A new zeroed grid of `size`, the surface `extent` units high (30 wide).
  void Build(GridSize size, float extent);
  // A drop at a random cell, pushing the velocities around it down.
  void Drop();
  // Four wave steps; the mean height is taken out each time so the surface does not drift.
  void Step();
  // One vertex per cell, row by row: position, normal, colour and the texture coordinate
  // seen through the water from `eye`.
  void WriteVertices(DX_V::PNCT* out, const D3DXVECTOR3& eye) const;
  // A single strip snaking through the grid: a row pair left to right, the next back.
  void WriteIndices(uint16_t* out) const;
  // The row pairs of the strip whose triangles can cover a pixel centre (integer screen
  // coordinates) of `viewport` under `transform` (world x view x projection), as runs of
  // neighbouring pairs [first, last] handed to `run`. A pair between two rows that fall
  // between the same two pixel rows covers no centre, and drawing it changes nothing. The
  // rows are placed by z, with a margin for what x and the heights add; a transform that is
  // not orthographic gives one run of every pair.
  template <class Run>
  void ForEachCoveringRun(const D3DXMATRIX& transform, const D3DVIEWPORT9& viewport, Run&& run) const;

  // The largest height's size, 0 for a flat surface.
  float MostHeight() const;

  int GridWidth() const { return gridWidth_; }
  int GridHeight() const { return gridHeight_; }
  uint32_t VertexCount() const { return static_cast<uint32_t>(gridWidth_) * gridHeight_; }
  uint32_t IndexCount() const { return 2u * gridWidth_ * (gridHeight_ - 1); }
  float Width() const { return width_; }
  float Height() const { return height_; }
  D3DXVECTOR2& Cell(int row, int column) { return cells_[static_cast<size_t>(row) * gridWidth_ + column]; }
  float HeightAt(int row, int column) const {
    return cells_[static_cast<size_t>(row) * gridWidth_ + column].x;
  }

  float heightScale = 1.0f;
  float dropStrength = 0.5f;
  float damping = 0.99f;
  float refractionDepth = 0.2f;

 private:
  float width_ = 30.0f;
  float height_ = 1.0f;
  int gridWidth_ = 4;
  int gridHeight_ = 4;
  std::vector<D3DXVECTOR2> cells_ = std::vector<D3DXVECTOR2>(16, D3DXVECTOR2(0, 0));  // height, velocity
  // Step's working copy of the cells: all the heights, then all the velocities.
  std::vector<float> planes_ = std::vector<float>(32, 0.0f);
};

template <class Run>
void RippleSurface::ForEachCoveringRun(const D3DXMATRIX& m, const D3DVIEWPORT9& viewport, Run&& run) const {
  const int pairs = gridHeight_ - 1;
  if (m._14 != 0.0f || m._24 != 0.0f || m._34 != 0.0f || m._44 != 1.0f) return run(0, pairs - 1);
  // Pixels per unit of clip-space y, and the most that x and the heights move a row.
  const float pixels = 0.5f * static_cast<float>(viewport.Height);
  const float wobble =
      (std::fabs(m._12) * width_ * 0.5f + (m._22 != 0.0f ? std::fabs(m._22) * MostHeight() : 0.0f)) * pixels;
  const float margin = kCoverMargin + wobble;
  const float stepZ = height_ / static_cast<float>(gridHeight_ - 1);
  const auto screenY = [&](int row) {
    const float z = -height_ * 0.5f + static_cast<float>(row) * stepZ;
    return static_cast<float>(viewport.Y) + (1.0f - (z * m._32 + m._42)) * pixels;
  };
  int first = -1;
  float above = screenY(0);
  for (int pair = 0; pair < pairs; ++pair) {
    const float below = screenY(pair + 1);
    // A pixel row's centre between the two rows, margin included; not for a NaN.
    const bool covers =
        std::ceil(std::fmin(above, below) - margin) <= std::floor(std::fmax(above, below) + margin);
    above = below;
    if (covers && first < 0) first = pair;
    if (!covers && first >= 0) {
      run(first, pair - 1);
      first = -1;
    }
  }
  if (first >= 0) run(first, pairs - 1);
}
