#pragma once
#include <cmath>

#include "core/math/scalar.h"

// The lean of a swaying stem at phase `angle` (radians) with an amplitude of `amplitude`
// degrees: the x slope of its axis (x per unit of y), 0 when upright. A stem laid flat (a
// lean of 90 degrees or more) has no finite slope and counts as upright.
inline float SwaySlope(float angle, float amplitude) {
  const float beta = std::sin(angle) * amplitude + 90;
  return FiniteOrZero(1 / std::tan((180 - beta) * 2 * kPi / 360));
}
