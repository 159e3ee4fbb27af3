#include "particles_nodes/transforms/emit_transforms.h"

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
