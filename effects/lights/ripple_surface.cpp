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
  for (int pass = 0; pass < 4; ++pass) {
    float sum = 0.0f;
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        D3DXVECTOR2& cell = Cell(r, c);
        if (r == 0 || c == 0 || r == h - 1 || c == w - 1) {
          cell = D3DXVECTOR2(0, 0);
          continue;
        }
        const float diagonal =
            HeightAt(r - 1, c - 1) + HeightAt(r - 1, c + 1) + HeightAt(r + 1, c - 1) + HeightAt(r + 1, c + 1);
        const float orthogonal =
            HeightAt(r - 1, c) + HeightAt(r + 1, c) + HeightAt(r, c - 1) + HeightAt(r, c + 1);
        const float target = diagonal / 12.0f + orthogonal / 6.0f;
        cell.y = (target - cell.x) * 0.25f + damping * cell.y;
        sum += cell.x + cell.y;
      }
    }
    const float mean = sum / count;
    for (D3DXVECTOR2& cell : cells_) cell.x = cell.x + cell.y * heightScale - mean;
  }
}

void RippleSurface::WriteVertices(DX_V::PNCT* out, const D3DXVECTOR3& eye) const {
  const std::array<Refraction, 256>& table = RefractionTable();
  const int w = gridWidth_, h = gridHeight_;
  const float stepX = width_ / static_cast<float>(w - 1);
  const float stepZ = height_ / static_cast<float>(h - 1);
  const float d = refractionDepth;
  const float shrink = 1.0f - 0.05f * d;
  const D3DXVECTOR3 centre(0.0f, 20.0f, 0.0f);
  for (int r = 0; r < h; ++r) {
    const int above = (r + h - 1) % h, below = (r + 1) % h;
    const float z = -height_ * 0.5f + static_cast<float>(r) * stepZ;
    for (int c = 0; c < w; ++c, ++out) {
      const int left = (c + w - 1) % w, right = (c + 1) % w;
      const float x = -width_ * 0.5f + static_cast<float>(c) * stepX;
      const D3DXVECTOR3 p(x, HeightAt(r, c), z);
      D3DXVECTOR3 n(HeightAt(above, left) + HeightAt(r, left) + HeightAt(below, left) -
                        HeightAt(above, right) - HeightAt(r, right) - HeightAt(below, right),
                    1.0f,
                    HeightAt(above, left) + HeightAt(above, c) + HeightAt(above, right) -
                        HeightAt(below, left) - HeightAt(below, c) - HeightAt(below, right));
      D3DXVec3Normalize(&n, &n);
      D3DXVECTOR3 e = eye - p;
      D3DXVec3Normalize(&e, &e);
      // A normal turned away from the eye would index outside the table: clamped.
      const float cosine = std::round(255.0f * D3DXVec3Dot(&n, &e));
      const int i = cosine > 0.0f ? static_cast<int>(std::min(cosine, 255.0f)) : 0;
      const Refraction& entry = table[i];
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
              (x + ray.x * t) / width_ * shrink + 0.5f,
              (z + ray.z * t) / height_ * shrink + 0.5f};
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
