#include "effects/lights/ripple_surface.h"

#include <emmintrin.h>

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
  planes_.resize(2 * cells_.size());
}

float RippleSurface::MostHeight() const {
  float most = 0.0f;
  for (const D3DXVECTOR2& cell : cells_) most = std::fmax(most, std::fabs(cell.x));
  return most;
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

// ---- four cells at a time ---------------------------------------------------------------
//
// A frame steps every cell four times and writes every vertex: both go four cells at a time
// in SSE2 (which both builds have), each cell with the same operations in the same order as
// one cell at a time would use, so that they give the same values.

// The sweeps below work on a plane of heights and one of velocities, so that a cell's
// neighbours load four at a time without shuffles. A sub-step's height update needs the
// mean of its whole sweep, so it is done while the next sub-step sweeps, a row ahead of it:
// before row r is stepped, row r + 1 is brought up to date. The first sweep of a frame
// unpacks the cells the same way, and the last update packs them back.

namespace {

// Lane i of v.
float Lane(__m128 v, int i) {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, v);
  return lanes[i];
}

// What a sweep keeps across rows: the sum of height + new velocity, in lanes for the cells
// done four at a time and in one float for the rest, in the order the rows are swept.
struct SweepSum {
  __m128 lanes = _mm_setzero_ps();
  float rest = 0.0f;
  float Total() const {
    return rest + ((Lane(lanes, 0) + Lane(lanes, 1)) + (Lane(lanes, 2) + Lane(lanes, 3)));
  }
};

// height = height + velocity x scale - mean over `count` cells, velocity kept.
void Raise(float* heights, const float* velocities, int count, float scale, float mean) {
  const __m128 scales = _mm_set1_ps(scale), means = _mm_set1_ps(mean);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 raised = _mm_sub_ps(
        _mm_add_ps(_mm_loadu_ps(heights + i), _mm_mul_ps(_mm_loadu_ps(velocities + i), scales)), means);
    _mm_storeu_ps(heights + i, raised);
  }
  for (; i < count; ++i) heights[i] = heights[i] + velocities[i] * scale - mean;
}

}  // namespace

void RippleSurface::Step() {
  if (cells_.empty()) return;
  const int w = gridWidth_, h = gridHeight_;
  const float count = static_cast<float>(cells_.size());
  float* const heights = planes_.data();
  float* const velocities = heights + cells_.size();
  const __m128 twelve = _mm_set1_ps(12.0f), six = _mm_set1_ps(6.0f), quarter = _mm_set1_ps(0.25f);
  const __m128 damp = _mm_set1_ps(damping);
  // Row `r` of the planes as the sweep about to read it needs it.
  float mean = 0.0f;
  bool unpacked = false;
  const auto ready = [&](int r) {
    float* rowHeights = heights + static_cast<size_t>(r) * w;
    float* rowVelocities = velocities + static_cast<size_t>(r) * w;
    if (unpacked) return Raise(rowHeights, rowVelocities, w, heightScale, mean);
    const D3DXVECTOR2* cells = &cells_[static_cast<size_t>(r) * w];
    int c = 0;
    for (; c + 4 <= w; c += 4) {
      const __m128 a = _mm_loadu_ps(&cells[c].x), b = _mm_loadu_ps(&cells[c + 2].x);
      _mm_storeu_ps(rowHeights + c, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      _mm_storeu_ps(rowVelocities + c, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; c < w; ++c) rowHeights[c] = cells[c].x, rowVelocities[c] = cells[c].y;
  };
  const auto flatten = [&](size_t from, size_t n) {
    std::fill_n(heights + from, n, 0.0f);
    std::fill_n(velocities + from, n, 0.0f);
  };
  for (int pass = 0; pass < 4; ++pass) {
    // The sweep goes row by row and flattens the border as it reaches it: a cell reads the
    // border cells before it flat and those after it as the last pass left them. Inside,
    // only velocities change, so the cells of a row do not depend on each other.
    flatten(0, w);
    if (h > 1) ready(1);
    SweepSum sum;
    for (int r = 1; r + 1 < h; ++r) {
      ready(r + 1);
      const size_t at = static_cast<size_t>(r) * w;
      const float* row = heights + at;
      const float* above = row - w;
      const float* below = row + w;
      float* rowVelocities = velocities + at;
      flatten(at, 1);
      int c = 1;
      for (; c + 5 <= w; c += 4) {
        const __m128 diagonal =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(above + c - 1), _mm_loadu_ps(above + c + 1)),
                                  _mm_loadu_ps(below + c - 1)),
                       _mm_loadu_ps(below + c + 1));
        const __m128 orthogonal =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(above + c), _mm_loadu_ps(below + c)),
                                  _mm_loadu_ps(row + c - 1)),
                       _mm_loadu_ps(row + c + 1));
        const __m128 target = _mm_add_ps(_mm_div_ps(diagonal, twelve), _mm_div_ps(orthogonal, six));
        const __m128 centre = _mm_loadu_ps(row + c);
        const __m128 velocity = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(target, centre), quarter),
                                           _mm_mul_ps(damp, _mm_loadu_ps(rowVelocities + c)));
        _mm_storeu_ps(rowVelocities + c, velocity);
        sum.lanes = _mm_add_ps(sum.lanes, _mm_add_ps(centre, velocity));
      }
      for (; c + 1 < w; ++c) {
        const float diagonal = above[c - 1] + above[c + 1] + below[c - 1] + below[c + 1];
        const float orthogonal = above[c] + below[c] + row[c - 1] + row[c + 1];
        const float target = diagonal / 12.0f + orthogonal / 6.0f;
        rowVelocities[c] = (target - row[c]) * 0.25f + damping * rowVelocities[c];
        sum.rest += row[c] + rowVelocities[c];
      }
      flatten(at + w - 1, 1);
    }
    flatten(cells_.size() - w, w);
    mean = sum.Total() / count;
    unpacked = true;
  }
  // The last update, packed back into the cells.
  const __m128 scale = _mm_set1_ps(heightScale), offset = _mm_set1_ps(mean);
  const size_t n = cells_.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(velocities + i);
    const __m128 raised = _mm_sub_ps(_mm_add_ps(_mm_loadu_ps(heights + i), _mm_mul_ps(v, scale)), offset);
    float* out = &cells_[i].x;
    _mm_storeu_ps(out, _mm_unpacklo_ps(raised, v));
    _mm_storeu_ps(out + 4, _mm_unpackhi_ps(raised, v));
  }
  for (; i < n; ++i) cells_[i] = D3DXVECTOR2(heights[i] + velocities[i] * heightScale - mean, velocities[i]);
}

namespace {

// Four vectors, one a lane, made unit length (0 stays 0) as D3DXVec3Normalize makes them
// within a rounding, without a call into the platform for each vertex.
void Normalised4(__m128& x, __m128& y, __m128& z) {
  const __m128 length =
      _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
  const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), length);
  const __m128 nonzero = _mm_cmpneq_ps(length, _mm_setzero_ps());
  x = _mm_and_ps(_mm_mul_ps(x, inverse), nonzero);
  y = _mm_and_ps(_mm_mul_ps(y, inverse), nonzero);
  z = _mm_and_ps(_mm_mul_ps(z, inverse), nonzero);
}

__m128 Dot4(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
}

// The refraction table's entries for four cosines between the normal and the eye direction:
// 255 x the cosine to the nearest whole number, halves away from 0 (as std::round, without
// its call). A normal turned away from the eye, or a NaN, takes entry 0, and nothing goes
// past 255.
__m128i TableIndices4(__m128 cosine) {
  const __m128 scaled = _mm_mul_ps(_mm_set1_ps(255.0f), cosine);
  const __m128i whole = _mm_cvttps_epi32(scaled);
  const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
  // A true comparison is -1: subtracting it rounds the half up.
  const __m128i rounded = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f))));
  const __m128i facing = _mm_castps_si128(_mm_cmpge_ps(scaled, _mm_set1_ps(0.5f)));
  const __m128i top = _mm_castps_si128(_mm_cmpge_ps(scaled, _mm_set1_ps(255.0f)));
  return _mm_or_si128(_mm_andnot_si128(top, _mm_and_si128(rounded, facing)),
                      _mm_and_si128(top, _mm_set1_epi32(255)));
}

// What a vertex needs besides its cells: the table, the eye, the refraction depth and the
// texture scale.
struct VertexSetting {
  const std::array<RippleSurface::Refraction, 256>& table;
  D3DXVECTOR3 eye;
  float depth, uScale, vScale;
};

// The heights of columns c-1 .. c+4 of a row as three overlapping fours: c-1..c+2 (left),
// c..c+3 (centre) and c+1..c+4 (right).
struct Heights4 {
  __m128 left, centre, right;
};

// Within the row: columns c-1 .. c+4 all exist.
Heights4 LoadHeights4(const D3DXVECTOR2* row, int c) {
  const float* f = &row[c - 1].x;
  const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), d = _mm_loadu_ps(f + 8);
  Heights4 heights;
  heights.left = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
  heights.right = _mm_shuffle_ps(b, d, _MM_SHUFFLE(2, 0, 2, 0));
  heights.centre = _mm_shuffle_ps(heights.left, heights.right, _MM_SHUFFLE(2, 1, 2, 1));
  return heights;
}

// At the row's ends, where the columns wrap around: the column before 0 is the last one.
Heights4 GatherHeights4(const D3DXVECTOR2* row, int w, int c) {
  float h[6];
  for (int i = 0; i < 6; ++i) h[i] = row[((c - 1 + i) % w + w) % w].x;
  return {_mm_loadu_ps(h), _mm_loadu_ps(h + 1), _mm_loadu_ps(h + 2)};
}

// Four vertices of a row at x and z, with their heights and unnormalised normals (nx, 1, nz).
void WriteVertices4(DX_V::PNCT* out, __m128 x, __m128 height, float z, __m128 nx, __m128 nz,
                    const VertexSetting& setting) {
  __m128 ny = _mm_set1_ps(1.0f);
  Normalised4(nx, ny, nz);
  const __m128 zs = _mm_set1_ps(z);
  __m128 ex = _mm_sub_ps(_mm_set1_ps(setting.eye.x), x);
  __m128 ey = _mm_sub_ps(_mm_set1_ps(setting.eye.y), height);
  __m128 ez = _mm_sub_ps(_mm_set1_ps(setting.eye.z), zs);
  Normalised4(ex, ey, ez);
  const __m128 cosine = Dot4(nx, ny, nz, ex, ey, ez);
  const __m128i index = TableIndices4(cosine);
  const RippleSurface::Refraction& entry0 = setting.table[_mm_cvtsi128_si32(index)];
  const RippleSurface::Refraction& entry1 = setting.table[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];
  const RippleSurface::Refraction& entry2 = setting.table[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 2))];
  const RippleSurface::Refraction& entry3 = setting.table[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 3))];
  // The entries' (bend, scale) pairs, two to a load.
  const auto pairs = [](const RippleSurface::Refraction& a, const RippleSurface::Refraction& b) {
    return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&a.bend)),
                        reinterpret_cast<const __m64*>(&b.bend));
  };
  const __m128 pairs01 = pairs(entry0, entry1), pairs23 = pairs(entry2, entry3);
  const __m128 bend = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 scale = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 rx = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(bend, nx), ex), scale);
  const __m128 ry = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(bend, ny), ey), scale);
  const __m128 rz = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(bend, nz), ez), scale);
  // From the sphere's centre (0, 20, 0).
  const __m128 fx = _mm_sub_ps(x, _mm_setzero_ps());
  const __m128 fy = _mm_sub_ps(height, _mm_set1_ps(20.0f));
  const __m128 fz = _mm_sub_ps(zs, _mm_setzero_ps());
  const __m128 b = _mm_mul_ps(_mm_set1_ps(2.0f), Dot4(rx, ry, rz, fx, fy, fz));
  const __m128 disc = _mm_sub_ps(
      _mm_mul_ps(b, b),
      _mm_mul_ps(_mm_set1_ps(4.0f), _mm_sub_ps(Dot4(fx, fy, fz, fx, fy, fz), _mm_set1_ps(1225.0f))));
  // A point beyond the sphere whose ray misses it goes straight down instead.
  const __m128 hits = _mm_cmpgt_ps(disc, _mm_setzero_ps());
  const __m128 t = _mm_and_ps(
      _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_sqrt_ps(disc), b), _mm_set1_ps(0.5f)), _mm_set1_ps(setting.depth)),
      hits);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 u =
      _mm_add_ps(_mm_mul_ps(_mm_add_ps(x, _mm_mul_ps(rx, t)), _mm_set1_ps(setting.uScale)), half);
  const __m128 v =
      _mm_add_ps(_mm_mul_ps(_mm_add_ps(zs, _mm_mul_ps(rz, t)), _mm_set1_ps(setting.vScale)), half);
  // Four vertices of nine fields: the first four fields and the next four of each vertex
  // by two transposes, the last one a lane at a time.
  __m128 first0 = x, first1 = height, first2 = zs, first3 = nx;
  _MM_TRANSPOSE4_PS(first0, first1, first2, first3);
  __m128 next0 = ny, next1 = nz,
         next2 =
             _mm_castsi128_ps(_mm_setr_epi32(static_cast<int>(entry0.alpha), static_cast<int>(entry1.alpha),
                                             static_cast<int>(entry2.alpha), static_cast<int>(entry3.alpha))),
         next3 = u;
  _MM_TRANSPOSE4_PS(next0, next1, next2, next3);
  const auto store = [](DX_V::PNCT& vertex, __m128 first, __m128 next, __m128 last) {
    float* f = &vertex.x;
    _mm_storeu_ps(f, first);
    _mm_storeu_ps(f + 4, next);
    _mm_store_ss(f + 8, last);
  };
  store(out[0], first0, next0, v);
  store(out[1], first1, next1, _mm_shuffle_ps(v, v, 1));
  store(out[2], first2, next2, _mm_movehl_ps(v, v));
  store(out[3], first3, next3, _mm_shuffle_ps(v, v, 3));
}

}  // namespace

void RippleSurface::WriteVertices(DX_V::PNCT* out, const D3DXVECTOR3& eye) const {
  if (cells_.empty()) return;
  const int w = gridWidth_, h = gridHeight_;
  const float stepX = width_ / static_cast<float>(w - 1);
  const float stepZ = height_ / static_cast<float>(h - 1);
  const float shrink = 1.0f - 0.05f * refractionDepth;
  const VertexSetting setting{RefractionTable(), eye, refractionDepth, shrink / width_, shrink / height_};
  const float left = -width_ * 0.5f;
  const __m128 columnSteps = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
  for (int r = 0; r < h; ++r) {
    // Neighbours wrap around: the row before row 0 is the last, the column after the last
    // is column 0.
    const D3DXVECTOR2* above = &cells_[static_cast<size_t>(r == 0 ? h - 1 : r - 1) * w];
    const D3DXVECTOR2* row = &cells_[static_cast<size_t>(r) * w];
    const D3DXVECTOR2* below = &cells_[static_cast<size_t>(r + 1 == h ? 0 : r + 1) * w];
    const float z = -height_ * 0.5f + static_cast<float>(r) * stepZ;
    // The vertices of columns c .. c+3 into `to`.
    const auto four = [&](DX_V::PNCT* to, int c, const Heights4& a, const Heights4& m, const Heights4& b) {
      const __m128 nx = _mm_sub_ps(
          _mm_sub_ps(_mm_sub_ps(_mm_add_ps(_mm_add_ps(a.left, m.left), b.left), a.right), m.right), b.right);
      const __m128 nz = _mm_sub_ps(
          _mm_sub_ps(_mm_sub_ps(_mm_add_ps(_mm_add_ps(a.left, a.centre), a.right), b.left), b.centre),
          b.right);
      const __m128 columns = _mm_add_ps(_mm_set1_ps(static_cast<float>(c)), columnSteps);
      const __m128 x = _mm_add_ps(_mm_set1_ps(left), _mm_mul_ps(columns, _mm_set1_ps(stepX)));
      WriteVertices4(to, x, m.centre, z, nx, nz, setting);
    };
    const auto wrapped = [&](DX_V::PNCT* to, int c) {
      four(to, c, GatherHeights4(above, w, c), GatherHeights4(row, w, c), GatherHeights4(below, w, c));
    };
    if (w < 4) {
      DX_V::PNCT some[4];
      wrapped(some, 0);
      std::copy_n(some, w, out);
    } else {
      wrapped(out, 0);
      int c = 4;
      for (; c + 5 <= w; c += 4)
        four(out + c, c, LoadHeights4(above, c), LoadHeights4(row, c), LoadHeights4(below, c));
      // The last four again where they overlap the ones done: the same values.
      if (c < w) wrapped(out + w - 4, w - 4);
    }
    out += w;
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
