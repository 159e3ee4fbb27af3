#include "effects/lights/ripple_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Even, and within lo..hi, from a size figured in double (NaN gives lo).
int EvenSide(double size, int lo, int hi) {
  const double clamped = size >= lo ? std::min(size, static_cast<double>(hi)) : lo;
  return static_cast<int>(clamped) & ~1;
}

}  // namespace

const std::array<RippleSurface::Refraction, 256>& RippleSurface::RefractionTable() {
  static const std::array<Refraction, 256> table = [] {
    std::array<Refraction, 256> made{};
    for (int i = 0; i < 256; ++i) {
      const float c = static_cast<float>(i) / 256.0f;
      const float s = std::sin(std::acos(c));
      const float q = s / 1.333f;
      const uint32_t fade = static_cast<uint32_t>((255 - i) * (255 - i) * (255 - i)) >> 16;
      made[i] = {std::cos(std::asin(q)) * (s / q) - c, -(q / s), fade << 24};
    }
    return made;
  }();
  return table;
}

RippleSurface::GridSize RippleSurface::FitGrid(float k, unsigned int extent, unsigned int rowDensity) {
  const double scale = std::isfinite(k) && k > 0.0f ? k : 1.0;
  const double u = 1.0 + extent * 0.01;
  const double v = 1.0 + rowDensity * 0.01;
  constexpr int kMost = static_cast<int>(kMaxCells / kLeastSide);
  const int width = EvenSide(30.0 / scale * 128.0, kLeastSide, kMost);
  const int height = EvenSide(u / 30.0 * width * v, kLeastSide, kMost);
  if (int64_t{width} * height <= kMaxCells) return {width, height};
  return {EvenSide(static_cast<double>(kMaxCells / height), kLeastSide, kMost), height};
}

float RippleSurface::Damping(unsigned int damping) {
  if (damping < 50) return 0.9f + static_cast<float>(damping) * 0.09f * 0.02f;
  return 0.99f + static_cast<float>(damping - 50) * 0.009f * 0.02f;
}

void RippleSurface::Build(GridSize size, float extent) {
  width_ = 30.0f;
  height_ = extent;
  gridWidth_ = size.width;
  gridHeight_ = size.height;
  cells_.assign(static_cast<size_t>(gridWidth_) * gridHeight_, D3DXVECTOR2(0, 0));
}

void RippleSurface::Drop() {
  const int c = std::rand() % (gridWidth_ - 2) + 1;
  const int r = std::rand() % (gridHeight_ - 2);
  const float s = dropStrength;
  Cell(r + 1, c).y -= s * 0.25f;
  for (const auto& [row, column] : {std::pair{r + 1, c - 1}, {r + 1, c + 1}, {r, c}, {r + 2, c}})
    Cell(row, column).y -= s * 0.125f;
  for (const auto& [row, column] : {std::pair{r, c - 1}, {r + 2, c + 1}, {r, c + 1}, {r + 2, c - 1}})
    Cell(row, column).y -= s * 0.0625f;
}

void RippleSurface::Step() {
  const int w = gridWidth_, h = gridHeight_;
  const float count = static_cast<float>(cells_.size());
  const D3DXVECTOR2 still(0, 0);
  for (int pass = 0; pass < 4; ++pass) {
    // The sweep goes row by row and flattens the border as it reaches it: a cell reads the
    // border cells before it flat and those after it as the last pass left them.
    std::fill_n(cells_.begin(), w, still);
    float sum = 0.0f;
    for (int r = 1; r + 1 < h; ++r) {
      D3DXVECTOR2* row = &cells_[static_cast<size_t>(r) * w];
      const D3DXVECTOR2* above = row - w;
      const D3DXVECTOR2* below = row + w;
      row[0] = still;
      for (int c = 1; c + 1 < w; ++c) {
        const float diagonal = above[c - 1].x + above[c + 1].x + below[c - 1].x + below[c + 1].x;
        const float orthogonal = above[c].x + below[c].x + row[c - 1].x + row[c + 1].x;
        const float target = diagonal / 12.0f + orthogonal / 6.0f;
        D3DXVECTOR2& cell = row[c];
        cell.y = (target - cell.x) * 0.25f + damping * cell.y;
        sum += cell.x + cell.y;
      }
      row[w - 1] = still;
    }
    std::fill_n(cells_.end() - w, w, still);
    const float mean = sum / count;
    for (D3DXVECTOR2& cell : cells_) cell.x = cell.x + cell.y * heightScale - mean;
  }
}

namespace {

// The unit vector along v (0 for 0), as D3DXVec3Normalize gives it within a rounding,
// without a call into the platform and three divisions for each vertex.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length != 0.0f ? v * (1.0f / length) : D3DXVECTOR3(0, 0, 0);
}

// The refraction table's entry for the cosine between the normal and the eye direction:
// 255 x the cosine to the nearest whole number, halves away from 0 (as std::round, without
// its call). A normal turned away from the eye, or a NaN, takes entry 0, and nothing goes
// past 255.
int TableIndex(float cosine) {
  const float scaled = 255.0f * cosine;
  if (!(scaled >= 0.5f)) return 0;
  if (scaled >= 255.0f) return 255;
  const int whole = static_cast<int>(scaled);
  return whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0);
}

}  // namespace

void RippleSurface::WriteVertices(DX_V::PNCT* out, const D3DXVECTOR3& eye) const {
  const std::array<Refraction, 256>& table = RefractionTable();
  const int w = gridWidth_, h = gridHeight_;
  const float stepX = width_ / static_cast<float>(w - 1);
  const float stepZ = height_ / static_cast<float>(h - 1);
  const float d = refractionDepth;
  const float shrink = 1.0f - 0.05f * d;
  const float uScale = shrink / width_, vScale = shrink / height_;
  const D3DXVECTOR3 centre(0.0f, 20.0f, 0.0f);
  for (int r = 0; r < h; ++r) {
    // Neighbours wrap around: the row before row 0 is the last, the column after the last
    // is column 0.
    const D3DXVECTOR2* above = &cells_[static_cast<size_t>(r == 0 ? h - 1 : r - 1) * w];
    const D3DXVECTOR2* row = &cells_[static_cast<size_t>(r) * w];
    const D3DXVECTOR2* below = &cells_[static_cast<size_t>(r + 1 == h ? 0 : r + 1) * w];
    const float z = -height_ * 0.5f + static_cast<float>(r) * stepZ;
    for (int c = 0; c < w; ++c, ++out) {
      const int left = c == 0 ? w - 1 : c - 1, right = c + 1 == w ? 0 : c + 1;
      const float x = -width_ * 0.5f + static_cast<float>(c) * stepX;
      const D3DXVECTOR3 p(x, row[c].x, z);
      const D3DXVECTOR3 n = Normalised(D3DXVECTOR3(
          above[left].x + row[left].x + below[left].x - above[right].x - row[right].x - below[right].x, 1.0f,
          above[left].x + above[c].x + above[right].x - below[left].x - below[c].x - below[right].x));
      const D3DXVECTOR3 e = Normalised(eye - p);
      const Refraction& entry = table[TableIndex(n.x * e.x + n.y * e.y + n.z * e.z)];
      const D3DXVECTOR3 ray = (entry.bend * n + e) * entry.scale;
      const D3DXVECTOR3 fromCentre = p - centre;
      const float b = 2.0f * D3DXVec3Dot(&ray, &fromCentre);
      const float disc = b * b - 4.0f * (D3DXVec3Dot(&fromCentre, &fromCentre) - 1225.0f);
      // A point beyond the sphere whose ray misses it goes straight down instead.
      const float t = disc > 0.0f ? (std::sqrt(disc) - b) * 0.5f * d : 0.0f;
      *out = {p.x,
              p.y,
              p.z,
              n.x,
              n.y,
              n.z,
              entry.alpha,
              (x + ray.x * t) * uScale + 0.5f,
              (z + ray.z * t) * vScale + 0.5f};
    }
  }
}

void RippleSurface::WriteIndices(uint16_t* out) const {
  const int w = gridWidth_;
  for (int r = 0; r + 1 < gridHeight_; ++r) {
    const bool forward = r % 2 == 0;
    for (int i = 0; i < w; ++i) {
      const int c = forward ? i : w - 1 - i;
      *out++ = static_cast<uint16_t>(r * w + c);
      *out++ = static_cast<uint16_t>((r + 1) * w + c);
    }
  }
}
