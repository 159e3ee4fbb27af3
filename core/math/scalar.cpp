#include "core/math/scalar.h"

#include <cmath>

int RoundToInt(float value) { return static_cast<int>(std::lrintf(value)); }

float AbsFloat(float value) { return std::fabs(value); }

float FloatMod(float a, float b) { return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b))); }
