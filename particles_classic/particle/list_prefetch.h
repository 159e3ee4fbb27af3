#pragma once
#include "particles_classic/particle/pooled_types.h"

// Asks for the memory of the particle a few places ahead of a walk over a particle list.
// Where the list's order is not the order of its particles in memory (deaths out of birth
// order, a list sorted by place on the pane), each particle of a plain walk would wait for
// memory in turn, and a frame would slow per particle as the system grows. A particle's
// own blocks (its record, link, holder and routines) are made one after another from its
// record on, so those lines are asked for together. Asking changes nothing but timing.
//
// The walk calls Step once per particle, before using it; the particle asked for is
// kAhead places on, so the walk may unlink the particle it is on.
class ParticlePrefetch {
 public:
  static constexpr int kAhead = 4;
  // About the span of a particle with a few routines.
  static constexpr int kLines = 12;
  static constexpr int kLineBytes = 64;

  explicit ParticlePrefetch(const ParticleList& list) : ahead_(list.begin()), end_(list.end()) {
    for (int i = 0; i < kAhead; ++i) Step();
  }

  void Step() {
    if (ahead_ == end_) return;
    if (const char* record = reinterpret_cast<const char*>(ahead_->Get())) {
      for (int line = 0; line < kLines; ++line) __builtin_prefetch(record + kLineBytes * line);
    }
    ++ahead_;
    // The next link, which the next step reads.
    if (ahead_ != end_) __builtin_prefetch(&*ahead_);
  }

 private:
  ParticleList::const_iterator ahead_;
  ParticleList::const_iterator end_;
};
