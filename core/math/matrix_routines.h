#pragma once
#include <d3dx9math.h>

// Row-vector convention throughout: a point p transforms as p x M, so in A x B the
// transform A applies first.

// T(-point) x rotation about `axis` by `degrees` x T(point).
void MatrixRotationAboutPoint(D3DXMATRIX* out, const D3DXVECTOR3& point, const D3DXVECTOR3& axis,
                              float degrees);

// T(-point) x scaling x T(point).
void MatrixScalingAboutPoint(D3DXMATRIX* out, const D3DXVECTOR3& point, float sx, float sy, float sz);

// a x b written out, each entry summed in the order the platform's multiply sums it, for
// per-particle work that should not call into the platform library. `out` may be a or b.
inline void MatrixMultiplyPlain(D3DXMATRIX* out, const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  *out = r;
}

// The point v x m divided by its w, written out in the order the platform's transform sums
// it, for per-vertex work that should not call into the platform library. `out` may be v.
inline void Vec3TransformCoordPlain(D3DXVECTOR3* out, const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  const float w = m.m[0][3] * v.x + m.m[1][3] * v.y + m.m[2][3] * v.z + m.m[3][3];
  const D3DXVECTOR3 r((m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z + m.m[3][0]) / w,
                      (m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z + m.m[3][1]) / w,
                      (m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z + m.m[3][2]) / w);
  *out = r;
}

// The z rotation between two unit directions with the entries cos and -sin in its first
// row, sin and cos in its second, sin the z of a x b: under row vectors it turns b onto a
// (so (direction, x axis) turns a quad's x axis along the direction). The identity when
// the two are parallel (equal or opposite).
void MatrixRotationZBetweenUnitDirections(D3DXMATRIX* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// The same for directions of any length; a zero direction counts as the x axis.
void MatrixRotationZBetweenDirections(D3DXMATRIX* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// (length, 0, 0) turned about z by minus an angle drawn uniformly in [minDegrees, maxDegrees]
// (one rand() draw).
void RandomVectorInAngleRange(D3DXVECTOR3* out, float length, float minDegrees, float maxDegrees);
// As above, then turned about y by a second draw within +-(maxDegrees - minDegrees) / 2.
void RandomVectorInAngleRangeTilted(D3DXVECTOR3* out, float length, float minDegrees, float maxDegrees);

// The innermost frame base: the current (world) matrix and the stored local matrix.
struct QXI_Frame {
  QXI_Frame();
  D3DXMATRIX world;
  D3DXMATRIX local;
};
