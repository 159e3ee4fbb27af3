/*
 * Standalone scalar helpers: saturating conversions to int, a filter for infinite or NaN floats, a
 * double-precision remainder, rand()-based draws that each advance the C library's shared
 * sequence, and a step-limited rate.
 */
#include "core/math/scalar.h"

#include <climits>
#include <cmath>
#include <cstdlib>

int RoundToInt(float value) { return static_cast<int>(std::lrintf(value)); }

int TruncateToInt(float value) {
  // 2^31 is the first float above the int range; -2^31 is in it.
  if (!(value > -2147483648.0f)) return value < 0 ? INT_MIN : 0;
  if (value >= 2147483648.0f) return INT_MAX;
  return static_cast<int>(value);
}

float AbsFloat(float value) { return std::fabs(value); }

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

float FloatMod(float a, float b) {
  return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}

float Random01() { return static_cast<float>(std::rand()) / 32767.0f; }

float RandomInRange(float low, float high) { return Random01() * (high - low) + low; }

float RandomSign() { return (std::rand() & 1) ? -1.0f : 1.0f; }

// Example: k 30 and step 0.05 give k x step 1.5, so the rate becomes 20. A step of 0 or below
// keeps k.
float StableRate(float k, float step) { return step > 0 && k * step > 1 ? 1 / step : k; }
