#pragma once
#include <cstddef>

#include "particles_nodes/particle.h"

// Walks over node particle lists. A list holds its particles through holders, so each step
// of a plain walk waits for the holder, then for the record; asking a few places ahead lets
// those loads overlap the work on the particles before. Asking changes nothing but timing.

constexpr size_t kParticleLookAhead = 4;

// Asks for the lines of the record's front, which a frame reads; a record need not start a
// line.
inline void AskForRecord(const PtclSysParticle* particle) {
  const char* record = reinterpret_cast<const char*>(particle);
  for (size_t line = 0; line <= PtclSysParticle::kFrameBytes; line += 64) __builtin_prefetch(record + line);
}

// Asks for the record of the particle kParticleLookAhead places after `i`, and for the
// parent's record of the one half as far ahead, if any; the walk calls it with the place it
// is on, before using that particle.
inline void LookAhead(const ParticleList& list, size_t i) {
  const size_t ahead = i + kParticleLookAhead;
  if (ahead < list.size()) {
    if (const PtclSysParticle* p = list[ahead].Get()) AskForRecord(p);
  }
  const size_t half = i + kParticleLookAhead / 2;
  if (half < list.size()) {
    if (const PtclSysParticle* p = list[half].Get()) {
      if (const PtclSysParticle* parent = p->parent.Get()) AskForRecord(parent);
    }
  }
}

// The model matrices of a walk's particles, each ancestor's worked out once while the walk
// stays under it: a node's particles share their parents' and their root's again and
// again. The products are GetModelMatrix's, in its order, so the bits are the same. Valid
// while no particle of the walk changes; one walk, one instance.
class ModelMatrixWalk {
 public:
  D3DXMATRIX Of(const PtclSysParticle& particle) { return Model(particle, 0); }

 private:
  static constexpr int kKept = 4;  // ancestors remembered, the parent first

  // `level` counts the steps up from the particle the walk asked for.
  D3DXMATRIX Model(const PtclSysParticle& particle, int level);

  const PtclSysParticle* ancestor_[kKept] = {};
  D3DXMATRIX model_[kKept];
};

// Updates every particle in order; the living keep their order, the dead are erased.
void UpdateParticleList(ParticleList& list, float dt);
