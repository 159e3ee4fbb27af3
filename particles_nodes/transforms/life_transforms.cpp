/*
 * Life and motion basics. MaxAge advances the life fraction and returns false once it reaches 1.
 * The inherit steps copy the parent's values on each call, and Kinematic integrates the
 * acceleration and velocity.
 */
#include "particles_nodes/transforms/life_transforms.h"

#include <cmath>

namespace {

// Null for an index outside 0..5.
D3DXVECTOR3* ParticleVector(PtclSysParticle& p, int k) {
  switch (k) {
    case 0:
      return &p.position;
    case 1:
      return &p.velocity;
    case 2:
      return &p.acceleration;
    case 3:
      return &p.direction;
    case 4:
      return &p.colour;
    case 5:
      return &p.displacement;
  }
  return nullptr;
}

}  // namespace

bool PtclTr_MaxAge::Apply(float dt, PtclSysParticle& particle) {
  // Written as !(lifetime_ > 0), the test also catches NaN.
  if (!(lifetime_ > 0) || !std::isfinite(lifetime_)) {
    // A step of 0 leaves the life fraction unchanged.
    if (dt > 0) particle.lifeFraction = 1;
  } else {
    particle.lifeFraction += dt / lifetime_;
  }
  if (particle.lifeFraction < 1) return true;
  particle.lifeFraction = 1;
  return false;
}

bool PtclTr_InheritAge::Apply(float, PtclSysParticle& particle) {
  if (particle.parent) particle.lifeFraction = particle.parent->lifeFraction;
  return true;
}

bool PtclTr_InheritVectorPrm::Apply(float, PtclSysParticle& particle) {
  D3DXVECTOR3* own = ParticleVector(particle, vector_);
  // Both lookups use the same index, so a non-null own vector means the parent's is non-null too.
  if (own && particle.parent) *own = *ParticleVector(*particle.parent, vector_);
  return true;
}

bool PtclTr_Kinematic::Apply(float dt, PtclSysParticle& p) {
  // The position uses the old velocity before the velocity is updated. Updating first would add
  // a*dt^2 instead of half of it.
  p.position += p.acceleration * (dt * dt / 2) + p.velocity * dt;
  p.velocity += p.acceleration * dt;
  return true;
}
