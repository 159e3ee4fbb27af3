#include "particles_classic/emitters/imitter_counter.h"

#include <cmath>

#include "core/math/scalar.h"

int QXI_EvenImitter::GetCount(float step) {
  const float r = rate.ScaledValue();
  if (!(r > 0)) return 0;
  carry += step;
  const float k = std::floor(carry * r);
  carry -= k / r;
  // Clamped while still a float: a huge or NaN count has no integer value.
  if (!(k > 0)) return 0;
  return k < kMaxParticlesPerCall ? static_cast<int>(k) : kMaxParticlesPerCall;
}

int QXI_RndImitter::GetCount(float step) {
  elapsed += step;
  const float low = minInterval.Value();
  const float high = maxInterval.Value();
  int count = 0;
  while (count < kMaxParticlesPerCall && elapsed > nextEmission) {
    if (low == 0 && high == 0) return count + 1;
    const float interval = RandomInRange(low, high);
    ++count;
    // A bound pair that allows no time between emissions would never catch up.
    if (!(interval > 0)) break;
    nextEmission += interval;
  }
  return count;
}
