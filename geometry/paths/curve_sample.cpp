#include "geometry/paths/curve_sample.h"

#include <cmath>

float VectorLength(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

D3DXVECTOR3 NormaliseOrZero(const D3DXVECTOR3& v) {
  const float length = VectorLength(v);
  return length > 0 ? v / length : D3DXVECTOR3(0, 0, 0);
}

D3DXVECTOR3 NormaliseOrUnitX(const D3DXVECTOR3& v) {
  const float length = VectorLength(v);
  return length > 0 ? v / length : D3DXVECTOR3(1, 0, 0);
}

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
  if (sample.length > 0) return (samples[i + 1].position - sample.position) / sample.length;
  return IsZero(sample.direction) ? D3DXVECTOR3(1, 0, 0) : sample.direction;
}
