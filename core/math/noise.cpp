#include "core/math/noise.h"

#include <cmath>

double LatticeNoise(int32_t n) {
  uint32_t x = static_cast<uint32_t>(n);
  x ^= x << 13;
  const uint32_t h = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  return 1.0 - h / 1073741824.0;
}

namespace {

// base^exponent by repeated squaring, as the octave weights and frequencies are formed.
double PowerBySquaring(double base, int exponent) {
  double result = 1.0;
  while (exponent > 0) {
    if (exponent & 1) result *= base;
    base *= base;
    exponent >>= 1;
  }
  return result;
}

double Smoothstep(double t) { return 3 * t * t - 2 * t * t * t; }

// A coordinate's lattice cell (its whole part, towards zero) and the offset into it. The
// cell is reduced modulo 2^32 before it becomes an integer, as the lattice hash wraps
// anyway: any finite coordinate converts without overflow; one that is not finite reads 0.
struct LatticeCell {
  uint32_t cell;
  double fraction;
};

LatticeCell SplitCoordinate(double c) {
  if (!std::isfinite(c)) return {0, 0};
  const double whole = std::trunc(c);
  const double reduced = std::fmod(whole, 4294967296.0);
  return {static_cast<uint32_t>(static_cast<int64_t>(reduced)), c - whole};
}

// Cells wrap as unsigned integers, so the neighbours of the last cell are defined.
double LatticeAt(uint32_t x, uint32_t y) { return LatticeNoise(static_cast<int32_t>(y * 57u + x)); }

double SmoothedAt(uint32_t x, uint32_t y) {
  const double corners =
      LatticeAt(x - 1, y - 1) + LatticeAt(x + 1, y - 1) + LatticeAt(x - 1, y + 1) + LatticeAt(x + 1, y + 1);
  const double sides = LatticeAt(x - 1, y) + LatticeAt(x + 1, y) + LatticeAt(x, y - 1) + LatticeAt(x, y + 1);
  return corners * 0.0625 + sides * 0.125 + LatticeAt(x, y) * 0.25;
}

}  // namespace

double OctaveValueNoise1D(int octaves, double x, double divisor, double persistence) {
  double total = 0;
  for (int i = 0; i < octaves; ++i) {
    const LatticeCell at = SplitCoordinate(PowerBySquaring(2.0, i) * x / divisor);
    const double w = (1 - std::cos(at.fraction * 3.1415927)) * 0.5;
    const double s = LatticeNoise(static_cast<int32_t>(at.cell)) * (1 - w) +
                     LatticeNoise(static_cast<int32_t>(at.cell + 1u)) * w;
    total += s * PowerBySquaring(persistence, i);
  }
  return total;
}

double SmoothNoise2D(double column, double row) {
  const LatticeCell c = SplitCoordinate(column);
  const LatticeCell r = SplitCoordinate(row);
  const double fc = c.fraction;
  const double fr = r.fraction;
  const double top =
      SmoothedAt(c.cell, r.cell) * Smoothstep(1 - fc) + SmoothedAt(c.cell + 1, r.cell) * Smoothstep(fc);
  const double bottom = SmoothedAt(c.cell, r.cell + 1) * Smoothstep(1 - fc) +
                        SmoothedAt(c.cell + 1, r.cell + 1) * Smoothstep(fc);
  return top * Smoothstep(1 - fr) + bottom * Smoothstep(fr);
}

double NoiseGenerator::Sample2D(const NoiseGenerator& noise, double u, double v) {
  double total = 0;
  double amplitude = 1;
  double frequency = noise.baseFrequency;
  const double offset = noise.offset;
  for (int32_t i = 0; i < noise.octaves; ++i) {
    total += SmoothNoise2D(frequency * v + offset, frequency * u + offset) * amplitude;
    amplitude *= noise.persistence;
    frequency *= 2;
  }
  return total;
}
