/*
 * Draws a random time in seconds between two bounds in hundredths: low 50 and high 150 pick n in
 * 50..150, giving 0.50 to 1.50.
 */
#include "core/params/random_hundredths.h"

#include <cstdint>
#include <cstdlib>

float RandomHundredths::Random() const {
  const uint32_t lowest = low.Value();
  const uint32_t highest = high.Value();
  uint32_t n = lowest;
  if (highest > lowest) {
    const uint64_t span = static_cast<uint64_t>(highest) - lowest + 1;
    n = lowest + static_cast<uint32_t>(static_cast<uint64_t>(std::rand()) % span);
  }
  return static_cast<float>(n) * 0.01f;
}
