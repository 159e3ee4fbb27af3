#pragma once
#include "core/params/media_param_t.h"

// A range of times in hundredths of a second, drawn from as a time in seconds.
class RandomHundredths {
 public:
  explicit RandomHundredths(unsigned int low = 0, unsigned int high = 0) : low(low), high(high) {}

  // low + rand() % (high - low + 1) when high > low, else low; in seconds. The span is
  // taken in 64 bits: the full unsigned range would wrap it to 0 in 32.
  float Random() const;

  MediaParamT<unsigned int> low;
  MediaParamT<unsigned int> high;
};
