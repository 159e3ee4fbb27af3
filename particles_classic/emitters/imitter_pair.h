#pragma once
#include <cstddef>

#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/emitters/imitter_geom.h"

// An emitter geometry with its emission counter, as the systems hold them: the counter
// decides how many particles a step makes, the geometry where they start. Only `room`
// particles are made (the counter still counts the whole step): a system never makes
// particles that its full live list would drop.
template <class Geometry, class Counter>
class ImitterPair {
 public:
  ParticleList Emit(float step, size_t room, const ParticleSetUp& setUp = {}) {
    const int due = counter.GetCount(step);
    return geometry.CreateParticles(static_cast<size_t>(due) < room ? due : static_cast<int>(room), setUp);
  }

  Geometry geometry;
  Counter counter;
};
