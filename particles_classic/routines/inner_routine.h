#pragma once
#include "particles_classic/particle/pooled_types.h"

// A step of a particle's behaviour, run once per simulation step. Returning false ends the
// particle. Routines belong to one particle each and keep their own running state.
class InnerParticleRoutine : public FreeListAllocated {
 public:
  virtual ~InnerParticleRoutine() = default;
  virtual bool Apply(float step, ClassicParticle& p) = 0;
  // Only the life routines know a lifetime; the others answer 0.
  virtual float GetLifetime() const { return 0; }
};

// A routine that writes one of the particle's `values` or `factors` (0-6).
class FloatParamRoutine : public InnerParticleRoutine {
 public:
  explicit FloatParamRoutine(int channel) : channel(channel) {}
  int channel;
};

// The periodic modulators.
class OscilationRoutine : public FloatParamRoutine {
 public:
  using FloatParamRoutine::FloatParamRoutine;
};

class RoutineCondition : public FreeListAllocated {
 public:
  virtual ~RoutineCondition() = default;
  virtual bool Test(float step, ClassicParticle& p) = 0;
};

class RoutineAction : public FreeListAllocated {
 public:
  virtual ~RoutineAction() = default;
  // False ends `p`. `other` is the second particle of a pairwise interaction, or empty.
  virtual bool Perform(ClassicParticle& p, DS_SafePtr<ClassicParticle>& other) = 0;
};
