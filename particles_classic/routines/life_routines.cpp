/*
 * Ages the particle in values[0], by time or by the owner's speed read each step, and keeps it
 * alive while the age has not passed the lifetime.
 */
#include "particles_classic/routines/life_routines.h"

#include "particles_classic/particle/classic_particle.h"

bool IPR_ConstantAge::Apply(float step, ClassicParticle& p) {
  p.values[0] += step;
  return lifetime >= p.values[0];
}

bool IPR_ConstDistance::Apply(float step, ClassicParticle& p) {
  p.values[0] += speed->ScaledValue() * step;
  return GetLifetime() >= p.values[0];
}
