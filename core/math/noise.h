#pragma once
#include <cstdint>

// Hash of an integer lattice point to a value in (-1, 1]; all integer arithmetic wraps.
double LatticeNoise(int32_t n);

// One-dimensional value noise: `octaves` octaves, octave i sampled at 2^i * x / divisor with
// weight persistence^i, cosine-interpolated between lattice values. 0 for no octaves.
double OctaveValueNoise1D(int octaves, double x, double divisor, double persistence);

// Lattice noise smoothed over each point's neighbours and smoothstep-interpolated between
// points; `column` and `row` are the two coordinates.
double SmoothNoise2D(double column, double row);

// The parameters of two-dimensional octave noise.
struct NoiseGenerator {
  double persistence = 0;
  double baseFrequency = 0;
  double scale = 0;  // the caller's factor; the sampling itself does not read it
  int32_t octaves = 0;
  int32_t offset = 0;  // added to both coordinates

  // Sum of the octaves of SmoothNoise2D; u selects the lattice row, v the column.
  static double Sample2D(const NoiseGenerator& noise, double u, double v);
};
