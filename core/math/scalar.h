#pragma once

// Nearest integer in the current rounding mode (ties to even by default).
int RoundToInt(float value);
float AbsFloat(float value);
// The floating remainder of a / b, computed in double and rounded to float.
float FloatMod(float a, float b);
