#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "particles_classic/particle/pooled_types.h"
#include "particles_classic/routines/inner_routine.h"

// The particle of every classic system: a plain record with no behaviour of its own.
// Motion, ageing, colour and death all come from its routines, run in list order each step
// after its control routine (usually the life routine). Always held through
// DS_SafePtr<ClassicParticle>, so a particle handed to a second list lives while any holds it.
class ClassicParticle : public FreeListAllocated {
 public:
  explicit ClassicParticle(const D3DXVECTOR3& start);
  ~ClassicParticle();
  ClassicParticle(const ClassicParticle&) = delete;
  ClassicParticle& operator=(const ClassicParticle&) = delete;

  // The start state: identity transform, position `start`, motion and offsets zero, values
  // (0, 1, 1, 0), factors 1, full texture cell. Values 4-6 and the colour stay as they are.
  void Reset(const D3DXVECTOR3& start);
  // Appends `routine`; with `applyNow` it also runs once at once with step 0 (its answer
  // is ignored). An empty pointer is not taken.
  void AddRoutine(const DS_SafePtr<InnerParticleRoutine>& routine, bool applyNow);
  void SetControlRoutine(const DS_SafePtr<InnerParticleRoutine>& routine) { controlRoutine = routine; }
  // One step; false when the particle is dead. A control routine that fails stops the step
  // at once, so factors, force and direction keep last step's values.
  bool Update(float step);

  D3DXMATRIX transform;
  D3DXVECTOR3 position;
  D3DXVECTOR3 velocity;
  D3DXVECTOR3 acceleration;  // constant, set by whoever creates the particle
  D3DXVECTOR3 force;         // collected during one step, cleared before the routines run
  D3DXVECTOR3 direction;     // unit velocity, (0, 1, 0) when there is no motion
  D3DXVECTOR3 normal;        // (-direction.y, direction.x, 0)
  float values[7];           // 0 age, 1 size, 2, 3 rotation, 6 place across a path band
  float factors[7];          // per-step multipliers: 1 size, 4 and 5 offsets, 6 band scale
  int pathIndex;
  float texTransform[4];  // u scale, v scale, u offset, v offset
  uint32_t color;         // COLORREF
  uint32_t userWord;
  RoutineList routines;
  // Holderless until set: a holder made here would be dropped at the set-up, in the middle
  // of the particle's own blocks.
  DS_SafePtr<InnerParticleRoutine> controlRoutine = DS_SafePtr<InnerParticleRoutine>::None();
};

// Steps every particle of `list` in order; one whose step fails is unlinked at once and
// its reference dropped. Given `held`, a dead particle still referenced elsewhere moves
// there with its link instead, and those no longer referenced elsewhere leave `held` after
// the step: freed apart, a particle's link would go back to its storage long before its
// record and routines, and each newborn between would take pieces of two dead ones.
void AdvanceParticleList(ParticleList& list, float step, ParticleList* held = nullptr);

// A new particle at `start`, appended to `list`; returns its entry.
DS_SafePtr<ClassicParticle>& AppendNewParticle(ParticleList& list, const D3DXVECTOR3& start);
