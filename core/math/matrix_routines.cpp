/*
 * Builds transform matrices in the D3DX row-vector convention, where a product applies its left
 * factor first: rotation and scaling about a point, a Z rotation between directions, and random
 * directions within an angle range.
 */
#include "core/math/matrix_routines.h"

#include <cmath>

#include "core/math/scalar.h"
#include "core/math/vector_routines.h"

void MatrixRotationAboutPoint(D3DXMATRIX* out, const D3DXVECTOR3& point, const D3DXVECTOR3& axis,
                              float degrees) {
  D3DXMATRIX toOrigin, rotation, back;
  D3DXMatrixTranslation(&toOrigin, -point.x, -point.y, -point.z);
  D3DXMatrixRotationAxis(&rotation, &axis, degrees * 2 * kPi / 360);
  D3DXMatrixTranslation(&back, point.x, point.y, point.z);
  // Move the point to the origin, rotate, then move it back.
  D3DXMatrixMultiply(out, &toOrigin, &rotation);
  D3DXMatrixMultiply(out, out, &back);
}

void MatrixScalingAboutPoint(D3DXMATRIX* out, const D3DXVECTOR3& point, float sx, float sy, float sz) {
  // The product written out: it runs for every particle in every frame.
  D3DXMatrixIdentity(out);
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  // Keeps the point fixed: with point.x = 2 and sx = 3 the offset is −4, and 2·3 − 4 = 2.
  out->_41 = -point.x * sx + point.x;
  out->_42 = -point.y * sy + point.y;
  out->_43 = -point.z * sz + point.z;
}

void MatrixRotationZBetweenUnitDirections(D3DXMATRIX* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXMatrixIdentity(out);
  D3DXVECTOR3 cross;
  D3DXVec3Cross(&cross, &a, &b);
  const float length = D3DXVec3Length(&cross);
  // Parallel directions, with a zero cross product, or a NaN length leave the identity.
  if (!(length > 0)) return;
  const float cosine = D3DXVec3Dot(&a, &b);
  // The sine takes the sign of the cross product's z, so the turn runs from a toward b about Z.
  const float sine = cross.z < 0 ? -length : length;
  out->_11 = cosine;
  out->_12 = -sine;
  out->_21 = sine;
  out->_22 = cosine;
}

void MatrixRotationZBetweenDirections(D3DXMATRIX* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  MatrixRotationZBetweenUnitDirections(out, NormaliseOrUnitX(a), NormaliseOrUnitX(b));
}

void RandomVectorInAngleRange(D3DXVECTOR3* out, float length, float minDegrees, float maxDegrees) {
  const float angle = RandomInRange(minDegrees, maxDegrees);
  D3DXMATRIX turn;
  // The angle is negated, so 90 degrees sends (length, 0, 0) to (0, −length, 0).
  D3DXMatrixRotationZ(&turn, angle * -kPi / 180);
  const D3DXVECTOR3 start(length, 0, 0);
  D3DXVec3TransformCoord(out, &start, &turn);
}

void RandomVectorInAngleRangeTilted(D3DXVECTOR3* out, float length, float minDegrees, float maxDegrees) {
  RandomVectorInAngleRange(out, length, minDegrees, maxDegrees);
  // The tilt about Y spans half the range each way: 30 to 90 degrees allows a tilt between −30 and
  // 30.
  const float halfWidth = (maxDegrees - minDegrees) / 2;
  const float tilt = RandomInRange(-halfWidth, halfWidth);
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, tilt * kPi / 180);
  const D3DXVECTOR3 flat = *out;
  D3DXVec3TransformCoord(out, &flat, &turn);
}

QXI_Frame::QXI_Frame() {
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&local);
}
