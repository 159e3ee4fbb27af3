#include "particles_nodes/transforms/emit_transforms.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "particles_nodes/geometry/follower_geometry.h"

bool PtclTr_JitterUpdater::Apply(float, PtclSysParticle& particle) {
  const float s = jitter_->percent.ScaledValue();
  Target(particle) *= ((1 - s) * Seed(particle) + s) * jitter_->ScaledValue();
  return true;
}

bool PtclTr_Oscilator::Apply(float dt, PtclSysParticle& particle) {
  switch (wave_->mode.Value()) {
    case 1:
      harmonic_.Apply(dt, particle);
      break;
    case 2:
      noise_.Apply(dt, particle);
      break;
    default:
      break;
  }
  return true;
}

bool PtclTr_AgeTransform::Apply(float, PtclSysParticle& particle) {
  Target(particle) *= curve_->OverLife(particle.lifeFraction);
  return true;
}

namespace {

// A velocity of 75 to 100 units per second in a random direction in the plane.
D3DXVECTOR3 DrawWander() {
  const float length = 75 + Random01() * 25;
  D3DXVECTOR3 v;
  RandomVectorInAngleRange(&v, length, 0, 360);
  return v;
}

}  // namespace

PtclTr_Brownian::PtclTr_Brownian(const QXI_PSGeometry_Swarm* swarm)
    : swarm_(swarm), wander_(DrawWander()), toChange_(DrawChangeTime()) {}

float PtclTr_Brownian::DrawChangeTime() const {
  const float c = swarm_->ChangeRate.ScaledValue();
  return RandomInRange(0.5f / c, 1.5f / c);
}

void PtclTr_Brownian::SteerTowards(const D3DXVECTOR3& target) {
  const float t = swarm_->TurnTime.ScaledValue();
  steering_ = (target - wander_) / t;
  steeringLeft_ = t;
}

bool PtclTr_Brownian::Apply(float dt, PtclSysParticle& particle) {
  const D3DXVECTOR3& centre = swarm_->Offset.Value();
  const bool inside = std::fabs(particle.position.x - centre.x) <= swarm_->Width.Value() / 2.0f &&
                      std::fabs(particle.position.y - centre.y) <= swarm_->Height.Value() / 2.0f;
  if (inside) {
    inside_ = true;
  } else {
    const bool steering = steering_.x != 0 || steering_.y != 0 || steering_.z != 0;
    if (inside_ || !steering) SteerTowards(NormaliseOrZero(centre - particle.position) * 100);
    inside_ = false;
  }
  toChange_ -= dt;
  if (toChange_ < 0) {
    toChange_ = DrawChangeTime();
    if (inside) SteerTowards(DrawWander());
  }
  steeringLeft_ -= dt;
  if (steeringLeft_ < 0) {
    steeringLeft_ = 0;
    steering_ = D3DXVECTOR3(0, 0, 0);
  }
  const float k = swarm_->WanderSpeed.ScaledValue();
  particle.position += (wander_ * dt + steering_ * (dt * dt / 2)) * k;
  particle.velocity = wander_;
  wander_ += steering_ * dt;
  particle.direction = NormaliseOrZero(wander_);
  return true;
}
