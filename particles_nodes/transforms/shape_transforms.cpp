/*
 * RandomFly applies the swarm wander inside any 2D shape, steering back to the shape's centre when
 * the particle leaves it. Flow moves particles in a swayed direction and, when they leave the
 * shape, puts them back on its upstream edge.
 */
#include "particles_nodes/transforms/shape_transforms.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "geometry/paths/curve_sample.h"

namespace {

D3DXVECTOR3 RandomWander() {
  D3DXVECTOR3 v;
  const float length = 75 + 25 * RandomInRange(0, 1);
  RandomVectorInAngleRange(&v, length, 0, 360);
  return v;
}

// Uniform between half and one and a half times the period 1 / frequency.
float RandomChangeTime(const SwarmParams& swarm) {
  const float period = 1 / swarm.changeFrequency.ScaledValue();
  return RandomInRange(0.5f * period, 1.5f * period);
}

}  // namespace

// ---- random fly

PtclTr_RandomFly::PtclTr_RandomFly(const QXI_SmartGeom<QXI_VGeom2D>* shape, const SwarmParams* swarm)
    : shape_(shape), swarm_(swarm), velocity_(RandomWander()), changeTimer_(RandomChangeTime(*swarm)) {}

// An acceleration that brings the velocity to the target in turnTime seconds.
void PtclTr_RandomFly::TurnTo(const D3DXVECTOR3& target) {
  const float turnTime = swarm_->turnTime.ScaledValue();
  acceleration_ = (target - velocity_) / turnTime;
  accelerationTimer_ = turnTime;
}

bool PtclTr_RandomFly::Apply(float dt, PtclSysParticle& p) {
  const QXI_VGeom2D* shape = shape_->Value().Get();
  // No shape counts as inside, so the shape's centre is read below only when a shape exists.
  const bool inside = !shape || shape->Contains(p.position);
  // Re-aims on leaving, or when outside with no turn running.
  if (!inside && (inside_ || IsZero(acceleration_))) {
    TurnTo(NormaliseOrZero(shape->GetCentre() - p.position) * 100);
  }
  inside_ = inside;

  changeTimer_ -= dt;
  if (changeTimer_ < 0) {
    changeTimer_ = RandomChangeTime(*swarm_);
    if (inside_) TurnTo(RandomWander());
  }

  accelerationTimer_ -= dt;
  if (accelerationTimer_ < 0) {
    accelerationTimer_ = 0;
    acceleration_ = D3DXVECTOR3(0, 0, 0);
  }

  D3DXVECTOR3 step = (velocity_ * dt + acceleration_ * (dt * dt / 2)) * swarm_->speed.ScaledValue();
  // Speed scales the whole step and verticalFactor scales y; the stored velocity stays unscaled.
  step.y *= swarm_->verticalFactor.ScaledValue();
  p.position += step;
  p.velocity = velocity_;
  velocity_ += acceleration_ * dt;
  // A zero velocity gives +x.
  p.direction = NormaliseOrUnitX(velocity_);
  return true;
}

// ---- flow

bool PtclTr_Flow::Apply(float dt, PtclSysParticle& p) {
  // sway_ = 0.5 gives no turn, and sway_ at 0 or 1 gives plus or minus pi x sway. With sway 0.25
  // and sway_ = 1 the turn is pi/4.
  const float phi = (sway_ - 0.5f) * 2 * kPi * flow_->sway.ScaledValue();
  const D3DXVECTOR3 along(std::cos(phi), -std::sin(phi), 0);
  D3DXVECTOR3 direction;
  // Rotates the direction without translating it.
  D3DXVec3TransformNormal(&direction, &along, &flow_->direction.Rotation());
  p.velocity = direction * flow_->speed.SpreadValue(r_);
  p.position += p.velocity * dt;
  const QXI_VGeom2D* shape = shape_->Value().Get();
  if (!shape || shape->Contains(p.position)) return true;
  const float u = RandomInRange(0, 1);
  const float v = RandomInRange(0, 1);
  D3DXVECTOR3 entry = p.position;
  // A random point in the shape, then a cast back against the flow to the edge. If the cast fails,
  // the random point is kept.
  shape->PointAt(u, v, entry, nullptr);
  D3DXVECTOR3 edge;
  p.position = shape->CastToEdge(entry, -direction, edge) ? edge : entry;
  return true;
}
