#include "particles_nodes/particle_walk.h"

#include "core/math/matrix_routines.h"
#include "particles_nodes/keep_in_order.h"

void UpdateParticleList(ParticleList& list, float dt) {
  // The keeping only moves items to places already walked, so the one asked for ahead is
  // still the one the walk reaches.
  size_t i = 0;
  KeepInOrder(list, [&](DS_SafePtr<PtclSysParticle>& particle) {
    LookAhead(list, i++);
    if (particle->Update(dt)) return true;
    // Let go while its blocks are still in the cache: dropped with the others after the
    // walk, each dead particle's blocks would be fetched again to be freed.
    particle.Release();
    return false;
  });
}

D3DXMATRIX ModelMatrixWalk::Model(const PtclSysParticle& particle, int level) {
  const int slot = level - 1;
  const bool kept = slot >= 0 && slot < kKept;
  if (kept && ancestor_[slot] == &particle) return model_[slot];
  D3DXMATRIX m = particle.GetOwnModelMatrix();
  if (const PtclSysParticle* parent = particle.parent.Get()) {
    const D3DXMATRIX above = Model(*parent, level + 1);
    MatrixMultiplyPlain(&m, m, above);
  }
  if (kept) {
    ancestor_[slot] = &particle;
    model_[slot] = m;
  }
  return m;
}
