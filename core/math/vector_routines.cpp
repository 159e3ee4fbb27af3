/*
 * Vector length and normalisation with a fixed result for zero length, plus a per-coordinate
 * filter built on the scalar FiniteOrZero.
 */
#include "core/math/vector_routines.h"

#include <cmath>

#include "core/math/scalar.h"

float VectorLength(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

D3DXVECTOR3 NormaliseOrZero(const D3DXVECTOR3& v) {
  const float length = VectorLength(v);
  // A NaN length also fails length > 0, so a NaN vector gives the fallback too.
  return length > 0 ? v / length : D3DXVECTOR3(0, 0, 0);
}

D3DXVECTOR3 NormaliseOrUnitX(const D3DXVECTOR3& v) {
  const float length = VectorLength(v);
  return length > 0 ? v / length : D3DXVECTOR3(1, 0, 0);
}

D3DXVECTOR3 FiniteOrZero(const D3DXVECTOR3& v) {
  return D3DXVECTOR3(FiniteOrZero(v.x), FiniteOrZero(v.y), FiniteOrZero(v.z));
}
