/*
 * Motion about a centre. Turns are matrices about the z axis in degrees per second, and the
 * direction sign is worked out again on each call from the owner's setting.
 */
#include "particles_nodes/transforms/orbit_transforms.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "geometry/paths/curve_sample.h"

namespace {

const D3DXVECTOR3 kAxisZ(0, 0, 1);

// A setting of 0 or below gives +1, 1 gives -1, and 2 or above the particle's random sign.
float DirectionSign(int setting, float randomSign) {
  if (setting <= 0) return 1;
  if (setting == 1) return -1;
  return randomSign;
}

void TurnAbout(D3DXVECTOR3& position, const D3DXVECTOR3& centre, float degrees) {
  D3DXMATRIX turn;
  MatrixRotationAboutPoint(&turn, centre, kAxisZ, degrees);
  D3DXVec3TransformCoord(&position, &position, &turn);
}

}  // namespace

bool PtclTr_Circular::Apply(float dt, PtclSysParticle& p) {
  const float s = DirectionSign(setting_->Value(), sign_);
  TurnAbout(p.position, centre_, speed_.SpreadValue(r_) * s * dt);
  // The tangent (-dy, dx) x s has the length of the radius and does not depend on the speed.
  p.velocity = D3DXVECTOR3(-(p.position.y - centre_.y) * s, (p.position.x - centre_.x) * s, 0);
  return true;
}

bool PtclTr_Radial::Apply(float dt, PtclSysParticle& p) {
  // On the centre the unit vector is zero, so the particle stays.
  const D3DXVECTOR3 u = NormaliseOrZero(p.position - centre_);
  const float sign = SwitchSign(setting_->Value());
  p.position += u * (speed_.SpreadValue(r_) * sign * dt);
  return true;
}

bool PtclTr_Spiral::Apply(float dt, PtclSysParticle& p) {
  const float s = DirectionSign(spiral_->directionSetting.Value(), sign_);
  D3DXVECTOR3 c = spiral_->position + *centreOffset_;
  if (const QXI_VGeom2D* shape = shape_ ? shape_->Value().Get() : nullptr) c += shape->GetCentre();
  const float w = spiral_->angularSpeed.SpreadValue(r_) * s;
  TurnAbout(p.position, c, w * dt);
  const D3DXVECTOR3 d = p.position - c;
  const float length = VectorLength(d);
  D3DXVECTOR3 u;
  if (length > 0) {
    u = d / length;
  } else {
    RandomVectorInAngleRange(&u, 1, 0, 360);
  }
  const float v = spiral_->radialSpeed.SpreadValue(r_) * SwitchSign(spiral_->inward.Value());
  const float omega = w * kRadiansPerDegree;
  // The radial speed v along u plus a tangential length x omega. With radius 10 and 90 degrees per
  // second, omega = pi/2 and the tangential speed is 5 pi.
  p.velocity = D3DXVECTOR3(u.x * v - u.y * length * omega, u.y * v + u.x * length * omega, u.z * v);
  return true;
}
