#pragma once
#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/emitters/imitter_geom.h"

// An emitter geometry with its emission counter, as the systems hold them: the counter
// decides how many particles a step makes, the geometry where they start.
template <class Geometry, class Counter>
class ImitterPair {
 public:
  ParticleList Emit(float step) { return geometry.CreateParticles(counter.GetCount(step)); }

  Geometry geometry;
  Counter counter;
};
