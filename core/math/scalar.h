#pragma once
#include <cstdint>

// Nearest integer in the current rounding mode (ties to even by default).
int RoundToInt(float value);
// Toward zero, saturated to the int range; NaN gives 0. For pixel values from stored floats.
int TruncateToInt(float value);
float AbsFloat(float value);
// The value, or 0 when it is infinite or not a number: for results formed from stored
// floats, so that none turns a position, vertex or matrix into NaN.
float FiniteOrZero(float value);
// The floating remainder of a / b, computed in double and rounded to float.
float FloatMod(float a, float b);
// A colour or alpha byte: truncated toward zero and saturated to 0..255 (a NaN gives 0),
// never wrapped.
inline uint32_t SaturatedByte(float value) {
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

// Pi as the stored angles are converted with: degrees x kPi / 180.
constexpr float kPi = 3.1415927f;
// A whole turn, and the factor of the angle parameters that keep radians.
constexpr float kTwoPi = 6.2831855f;
constexpr float kRadiansPerDegree = 0.017453292f;

// A stored on/off switch that reverses a direction: any non-zero value turns it (-1), 0
// leaves it (+1). Stored values are not trusted to be 0 or 1.
template <class Int>
constexpr float SwitchSign(Int stored) {
  return stored != 0 ? -1.0f : 1.0f;
}

// A pull of rate k towards a target velocity, as applied over one step: min(k, 1 / step),
// so that no stored rate carries the velocity past its target (k x step above 1 would
// overshoot, above 2 grow without bound).
float StableRate(float k, float step);

// rand() / 32767: one rand() draw.
float Random01();
// rand() / 32767 scaled into [low, high]: one rand() draw.
float RandomInRange(float low, float high);
// -1 when a rand() draw is odd, +1 when it is even.
float RandomSign();
