#pragma once
#include <d3dx9math.h>

#include <functional>

#include "particles_classic/particle/classic_particle.h"

namespace particle_fixtures {

// A routine whose behaviour a test writes inline; it counts its runs.
class ScriptedRoutine : public InnerParticleRoutine {
 public:
  explicit ScriptedRoutine(std::function<bool(float, ClassicParticle&)> body) : body_(std::move(body)) {}
  bool Apply(float step, ClassicParticle& p) override {
    ++runs;
    return body_(step, p);
  }
  int runs = 0;

 private:
  std::function<bool(float, ClassicParticle&)> body_;
};

// Wraps a new routine for a particle's list.
template <class R>
DS_SafePtr<InnerParticleRoutine> Hold(R* routine) {
  return DS_SafePtr<InnerParticleRoutine>(routine);
}

inline DS_SafePtr<ClassicParticle> NewParticle(const D3DXVECTOR3& start = D3DXVECTOR3(0, 0, 0)) {
  return DS_SafePtr<ClassicParticle>(new ClassicParticle(start));
}

}  // namespace particle_fixtures
