/*
 * Fills in segment lengths and running totals after sampling, and gives segment directions from
 * them.
 */
#include "geometry/paths/curve_sample.h"

float FillSegmentLengths(std::vector<CurveSample>& samples) {
  float total = 0;
  for (size_t k = 1; k < samples.size(); ++k) {
    CurveSample& previous = samples[k - 1];
    previous.length = VectorLength(samples[k].position - previous.position);
    total += previous.length;
    previous.cumulative = total;
  }
  return total;
}

D3DXVECTOR3 SegmentDirection(const std::vector<CurveSample>& samples, size_t i) {
  const CurveSample& sample = samples[i];
  // Uses the stored length, so FillSegmentLengths must have run since the positions last changed.
  if (sample.length > 0) return (samples[i + 1].position - sample.position) / sample.length;
  return IsZero(sample.direction) ? D3DXVECTOR3(1, 0, 0) : sample.direction;
}
