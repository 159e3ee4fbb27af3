#pragma once
#include <d3dx9math.h>

#include <type_traits>

#include "core/params/angle_params.h"
#include "core/params/area_params.h"
#include "core/params/media_param_t.h"
#include "particles_classic/particle/classic_particle.h"

// No counter or emitter yields more than this many particles in one call, whatever its
// parameters or the step.
constexpr int kMaxParticlesPerCall = 16384;

// A caller's set-up of each new particle (its routines and motion), run by the emitter as
// soon as the particle is made, after every start of the call is drawn: what a particle owns
// is then made right after it, so that it lies beside it. Borrows `f`, which must outlive it.
class ParticleSetUp {
 public:
  ParticleSetUp() = default;
  // Implicit, so that a call passes its lambda as it is.
  template <class F, class = std::enable_if_t<!std::is_same<F, ParticleSetUp>::value>>
  ParticleSetUp(F& f)
      : context_(&f),
        call_([](void* c, const DS_SafePtr<ClassicParticle>& p) { (*static_cast<F*>(c))(p); }) {}

  void operator()(const DS_SafePtr<ClassicParticle>& p) const {
    if (call_) call_(context_, p);
  }

 private:
  void* context_ = nullptr;
  void (*call_)(void*, const DS_SafePtr<ClassicParticle>&) = nullptr;
};

// Where new particles start. CreateParticles(n) returns a new list of up to n fresh
// particles (none for n below 1), each placed and then given to `setUp`: velocity,
// acceleration and routines are the caller's. Random draws happen per particle in the
// order each class states, every start's before any set-up's.
class QXI_ImetterGeom {
 public:
  virtual ~QXI_ImetterGeom() = default;
  virtual ParticleList CreateParticles(int n, const ParticleSetUp& setUp = {}) = 0;

 protected:
  // n particles (clamped to the per-call limit), each at the start `place` writes.
  template <class Place>
  static ParticleList MakeBatch(int n, Place&& place, const ParticleSetUp& setUp) {
    ParticleList batch;
    const int count = n < kMaxParticlesPerCall ? n : kMaxParticlesPerCall;
    D3DXVECTOR3* starts = ScratchStarts();
    for (int i = 0; i < count; ++i) place(starts[i]);
    for (int i = 0; i < count; ++i) setUp(AppendNewParticle(batch, starts[i]));
    return batch;
  }

  // The thread's room for the starts of one call (kMaxParticlesPerCall), made once.
  static D3DXVECTOR3* ScratchStarts();
};

// Every particle starts at `point`.
class QXI_PointImitter : public QXI_ImetterGeom {
 public:
  ParticleList CreateParticles(int n, const ParticleSetUp& setUp = {}) override;
  // Moves the point to the centre of the current scene, recorded by its undo history; does
  // nothing when the thread has no scene context.
  void CenterOnScreen();

  MediaParamT<D3DXVECTOR3> point;
};

// A start on the circle of `diameter` around `point`: the distance is drawn first
// (uniform, so particles crowd towards the centre), then the angle in [0, 360].
class QXI_CircleImitter : public QXI_PointImitter {
 public:
  ParticleList CreateParticles(int n, const ParticleSetUp& setUp = {}) override;

  float diameter = 0;
};

// A start within `radius` of `point`, between `direction` - `width` / 2 and
// `direction` + `width` / 2 degrees (turned by minus the angle, so positive angles point
// towards negative y): distance first, then angle.
class QXI_SectorImitter : public QXI_PointImitter {
 public:
  ParticleList CreateParticles(int n, const ParticleSetUp& setUp = {}) override;

  MediaDirection direction;
  MediaParamT<unsigned int> width;
  MediaParamT<unsigned int> radius;
};

// A start in the axis-aligned rectangle from corner 0 to corner 3 of `quad`: y first,
// then x; depth 0.
class QXI_RectImitter : public QXI_ImetterGeom {
 public:
  ParticleList CreateParticles(int n, const ParticleSetUp& setUp = {}) override;

  MediaQuad quad;
};
