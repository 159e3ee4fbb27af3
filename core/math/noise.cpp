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

double LatticeAt(int32_t x, int32_t y) {
  return LatticeNoise(static_cast<int32_t>(static_cast<uint32_t>(y) * 57u + static_cast<uint32_t>(x)));
}

double SmoothedAt(int32_t x, int32_t y) {
  const double corners =
      LatticeAt(x - 1, y - 1) + LatticeAt(x + 1, y - 1) + LatticeAt(x - 1, y + 1) + LatticeAt(x + 1, y + 1);
  const double sides = LatticeAt(x - 1, y) + LatticeAt(x + 1, y) + LatticeAt(x, y - 1) + LatticeAt(x, y + 1);
  return corners * 0.0625 + sides * 0.125 + LatticeAt(x, y) * 0.25;
}

}  // namespace

double OctaveValueNoise1D(int octaves, double x, double divisor, double persistence) {
  double total = 0;
  for (int i = 0; i < octaves; ++i) {
    const double v = PowerBySquaring(2.0, i) * x / divisor;
    const int32_t i0 = static_cast<int32_t>(v);
    const double t = v - i0;
    const double w = (1 - std::cos(t * 3.1415927)) * 0.5;
    const double s =
        LatticeNoise(i0) * (1 - w) + LatticeNoise(static_cast<int32_t>(static_cast<uint32_t>(i0) + 1u)) * w;
    total += s * PowerBySquaring(persistence, i);
  }
  return total;
}

double SmoothNoise2D(double column, double row) {
  const int32_t ic = static_cast<int32_t>(column);
  const int32_t ir = static_cast<int32_t>(row);
  const double fc = column - ic;
  const double fr = row - ir;
  const double top = SmoothedAt(ic, ir) * Smoothstep(1 - fc) + SmoothedAt(ic + 1, ir) * Smoothstep(fc);
  const double bottom =
      SmoothedAt(ic, ir + 1) * Smoothstep(1 - fc) + SmoothedAt(ic + 1, ir + 1) * Smoothstep(fc);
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
