#pragma once
#include <d3dx9math.h>

// Lengths and directions of plain vectors, safe on a zero vector.

float VectorLength(const D3DXVECTOR3& v);
// The unit vector along `v`; a zero vector stays zero.
D3DXVECTOR3 NormaliseOrZero(const D3DXVECTOR3& v);
// The unit vector along `v`; a zero vector gives (1, 0, 0), so no direction is ever NaN.
D3DXVECTOR3 NormaliseOrUnitX(const D3DXVECTOR3& v);
// Each coordinate, or 0 where it is infinite or not a number (FiniteOrZero of each).
D3DXVECTOR3 FiniteOrZero(const D3DXVECTOR3& v);
inline bool IsZero(const D3DXVECTOR3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
