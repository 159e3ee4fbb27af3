#include "particles_classic/system/particle_orientation.h"

#include "core/math/matrix_routines.h"
#include "particles_classic/particle/classic_particle.h"
#include "particles_classic/system/particle_system_params.h"

D3DXMATRIX TurnAlong(const D3DXVECTOR3& direction) {
  D3DXMATRIX m;
  MatrixRotationZBetweenDirections(&m, direction, D3DXVECTOR3(1, 0, 0));
  return m;
}

D3DXMATRIX QuadRotation(const ParticleSystemParams& params, const ClassicParticle& p,
                        const D3DXVECTOR3& direction) {
  switch (params.orientation.Value()) {
    case 1:
      return TurnAlong(direction) * p.transform;
    case 2: {
      const float angle = params.spinSpeed.Value() != 0 ? p.values[3] * params.spinSpeed.clockTime : 0.0f;
      if (angle == 0) return p.transform;
      D3DXMATRIX turn;
      D3DXMatrixRotationZ(&turn, angle);
      return turn * p.transform;
    }
    default:
      return p.transform;
  }
}

void QuadHalfAxes(const ParticleSystemParams& params, const ClassicParticle& p, const D3DXVECTOR3& direction,
                  float width, float height, D3DXVECTOR3& a, D3DXVECTOR3& b) {
  const D3DXMATRIX m = QuadRotation(params, p, direction);
  const D3DXVECTOR3 x(width * 0.5f, 0, 0);
  const D3DXVECTOR3 y(0, height * 0.5f, 0);
  D3DXVec3TransformCoord(&a, &x, &m);
  D3DXVec3TransformCoord(&b, &y, &m);
}
