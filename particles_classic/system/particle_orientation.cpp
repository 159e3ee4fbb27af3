/*
 * Works out how each classic particle's quad is turned and sized. QuadRotation picks a rotation
 * from the block's orientation setting and the particle's own transform. QuadHalfAxes turns the
 * quad's two half axes by that rotation for the quad writer. The matrix product and the axis
 * transform are written out by hand and keep the D3DX term order.
 */
#include "particles_classic/system/particle_orientation.h"

#include "core/math/matrix_routines.h"
#include "particles_classic/particle/classic_particle.h"
#include "particles_classic/system/particle_system_params.h"

D3DXMATRIX TurnAlong(const D3DXVECTOR3& direction) {
  D3DXMATRIX m;
  MatrixRotationZBetweenDirections(&m, direction, D3DXVECTOR3(1, 0, 0));
  return m;
}

namespace {

// D3DXMatrixMultiply written out, term for term in its order: the quad builders turn
// every particle of every frame.
D3DXMATRIX Multiply(const D3DXMATRIX& l, const D3DXMATRIX& r) {
  // Row i of l meets column j of r, so under row vectors l acts first.
  D3DXMATRIX out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      out.m[i][j] =
          l.m[i][0] * r.m[0][j] + l.m[i][1] * r.m[1][j] + l.m[i][2] * r.m[2][j] + l.m[i][3] * r.m[3][j];
  }
  return out;
}

// D3DXVec3TransformCoord of (s, 0, 0) (row 0) or (0, s, 0) (row 1), written out.
D3DXVECTOR3 TransformAxis(const D3DXMATRIX& m, int row, float s) {
  // The homogeneous w: for a matrix whose last column is (0, 0, 0, 1) it is 1, and the division
  // changes nothing.
  const float w = s * m.m[row][3] + m.m[3][3];
  return D3DXVECTOR3((s * m.m[row][0] + m.m[3][0]) / w, (s * m.m[row][1] + m.m[3][1]) / w,
                     (s * m.m[row][2] + m.m[3][2]) / w);
}

}  // namespace

D3DXMATRIX QuadRotation(const ParticleSystemParams& params, const ClassicParticle& p,
                        const D3DXVECTOR3& direction) {
  switch (params.orientation.Value()) {
    case 1:
      // The turn along the direction comes first, then the particle's own transform.
      return Multiply(TurnAlong(direction), p.transform);
    case 2: {
      // The spin angle is the particle's signed spin (values[3], set by InitParticle) times the
      // spin clock. A stored speed of 0 keeps the quad at its start angle.
      const float angle = params.spinSpeed.Value() != 0 ? p.values[3] * params.spinSpeed.clockTime : 0.0f;
      // With no turn the transform is returned as it is, and the multiply is skipped.
      if (angle == 0) return p.transform;
      D3DXMATRIX turn;
      D3DXMatrixRotationZ(&turn, angle);
      return Multiply(turn, p.transform);
    }
    default:
      return p.transform;
  }
}

void QuadHalfAxes(const ParticleSystemParams& params, const ClassicParticle& p, const D3DXVECTOR3& direction,
                  float width, float height, D3DXVECTOR3& a, D3DXVECTOR3& b) {
  const D3DXMATRIX m = QuadRotation(params, p, direction);
  // Half the width goes along row 0 and half the height along row 1, so a 40 by 20 quad has axes
  // of length 20 and 10 before rotation.
  a = TransformAxis(m, 0, width * 0.5f);
  b = TransformAxis(m, 1, height * 0.5f);
}
