#pragma once

// a / b, or 0 when b is 0: text layouts divide by picture sizes read from the project,
// where a zero must not divide.
inline float DivideOrZero(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
