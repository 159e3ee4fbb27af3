/*
 * Adds drag and wind to the particle's per-step force and integrates motion under acceleration
 * plus that force.
 */
#include "particles_classic/routines/motion_routines.h"

#include "core/math/scalar.h"
#include "particles_classic/particle/classic_particle.h"

bool IPR_Kinematic::Apply(float step, ClassicParticle& p) {
  const D3DXVECTOR3 a = p.acceleration + p.force;
  // Position uses the velocity from before this step, x += v t + a t²/2, so velocity must be
  // updated after it.
  p.position += a * 0.5f * step * step + p.velocity * step;
  p.velocity += a * step;
  return true;
}

bool IPR_AirResist::Apply(float step, ClassicParticle& p) {
  p.force -= p.velocity * StableRate(k, step);
  return true;
}

bool IPR_Wind::Apply(float step, ClassicParticle& p) {
  p.force += (wind - p.velocity) * StableRate(k, step);
  return true;
}
