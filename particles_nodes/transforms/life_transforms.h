#pragma once
#include "particles_nodes/particle.h"

// Life, inheritance and integration of the particle record.

// Grows the life fraction by dt / lifetime; at 1 (exactly 1 after an overshoot) the
// particle dies. A lifetime that is not positive and finite ends the life at the first
// positive step, so no division makes the life fraction NaN.
class PtclTr_MaxAge : public QXI_PtclTransform {
 public:
  explicit PtclTr_MaxAge(float lifetime) : lifetime_(lifetime) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  float lifetime_;
};

// Alive while the age is below the limit.
class PtclTr_DieOnTimer : public QXI_PtclTransform {
 public:
  explicit PtclTr_DieOnTimer(float limit) : limit_(limit) {}
  bool Apply(float dt, PtclSysParticle& particle) override { return particle.age < limit_; }

 private:
  float limit_;
};

// The parent's life fraction. Attached only below a parent; without one it does nothing.
class PtclTr_InheritAge : public QXI_PtclTransform {
 public:
  bool Apply(float dt, PtclSysParticle& particle) override;
};

// One of the parent's vectors: 0 position, 1 velocity, 2 acceleration, 3 direction,
// 4 colour, 5 displacement.
class PtclTr_InheritVectorPrm : public QXI_PtclTransform {
 public:
  explicit PtclTr_InheritVectorPrm(int vector) : vector_(vector) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  int vector_;
};

// Constant-acceleration motion over the step.
class PtclTr_Kinematic : public QXI_PtclTransform {
 public:
  bool Apply(float dt, PtclSysParticle& particle) override;
};
