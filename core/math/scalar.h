#pragma once

// Nearest integer in the current rounding mode (ties to even by default).
int RoundToInt(float value);
// Toward zero, saturated to the int range; NaN gives 0. For pixel values from stored floats.
int TruncateToInt(float value);
float AbsFloat(float value);
// The floating remainder of a / b, computed in double and rounded to float.
float FloatMod(float a, float b);

// Pi as the stored angles are converted with: degrees x kPi / 180.
constexpr float kPi = 3.1415927f;
// A whole turn, and the factor of the angle parameters that keep radians.
constexpr float kTwoPi = 6.2831855f;
constexpr float kRadiansPerDegree = 0.017453292f;

// rand() / 32767: one rand() draw.
float Random01();
// rand() / 32767 scaled into [low, high]: one rand() draw.
float RandomInRange(float low, float high);
// -1 when a rand() draw is odd, +1 when it is even.
float RandomSign();
