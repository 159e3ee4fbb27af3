#pragma once
#include <d3dx9math.h>

#include "particles_classic/routines/inner_routine.h"

// Force routines add to the particle's per-step force, which only an IPR_Kinematic later in
// the same list turns into motion: a force routine placed after it acts on nothing.

// Integrates position and velocity under acceleration + force.
class IPR_Kinematic : public InnerParticleRoutine {
 public:
  bool Apply(float step, ClassicParticle& p) override;
};

// Drag: force -= k x velocity, at the stable rate.
class IPR_AirResist : public InnerParticleRoutine {
 public:
  explicit IPR_AirResist(float k) : k(k) {}
  bool Apply(float step, ClassicParticle& p) override;

  float k;
};

// Pull towards the wind's velocity: force += (wind - velocity) x k, at the stable rate.
class IPR_Wind : public InnerParticleRoutine {
 public:
  IPR_Wind(const D3DXVECTOR3& wind, float k) : wind(wind), k(k) {}
  bool Apply(float step, ClassicParticle& p) override;

  D3DXVECTOR3 wind;
  float k;
};
