/*
 * Reset rebuilds one particle's private effect copies at birth; Apply then advances that
 * particle's clock and runs the copies in list order.
 */
#include "particles_nodes/effects/effects_vector.h"

void PtclTr_EffectsVector::Reset(PtclSysParticle& particle) {
  effects_.clear();
  const auto& effects = list_->Value();
  effects_.reserve(effects.size());
  for (const auto& effect : effects) {
    // Null entries in the list are skipped.
    if (!effect) continue;
    DS_SafePtr<QXI_ParticlSystem_Effect> copy(effect->CreateTransform());
    copy->InitParticle(particle);
    effects_.push_back(copy);
  }
}

bool PtclTr_EffectsVector::Apply(float dt, PtclSysParticle& particle) {
  clock_.rawTime += dt;
  // Example: dt 0.5 at speed 2 gives a step of 0.2 x 2 = 0.4.
  clock_.step = (dt > 0.2f ? 0.2f : dt) * clock_.speed;
  clock_.elapsed += clock_.step;
  for (const auto& effect : effects_) effect->Apply(clock_, particle);
  return true;
}
