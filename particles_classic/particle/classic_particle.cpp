/*
 * Implements the particle record's set-up and per-step update, plus the list walk that steps a
 * system's particles and removes the dead ones. Update runs the control routine, resets the
 * per-step factors and force, and runs each routine until one fails. It then derives direction and
 * normal from the velocity. AdvanceParticleList prefetches ahead of the walk and either erases
 * dead entries or moves them to `held`.
 */
#include "particles_classic/particle/classic_particle.h"

#include <cmath>
#include <limits>

#include "particles_classic/particle/list_prefetch.h"

ClassicParticle::ClassicParticle(const D3DXVECTOR3& start) : values{0, 0, 0, 0, 0, 0, 0}, color(0) {
  Reset(start);
}

ClassicParticle::~ClassicParticle() {
  routines.clear();
  controlRoutine.Release();
}

void ClassicParticle::Reset(const D3DXVECTOR3& start) {
  D3DXMatrixIdentity(&transform);
  position = start;
  const D3DXVECTOR3 zero(0, 0, 0);
  velocity = acceleration = force = direction = normal = zero;
  values[0] = 0;
  values[1] = 1;
  values[2] = 1;
  values[3] = 0;
  for (float& f : factors) f = 1;
  pathIndex = 0;
  texTransform[0] = 1;
  texTransform[1] = 1;
  texTransform[2] = 0;
  texTransform[3] = 0;
  userWord = 0;
}

void ClassicParticle::AddRoutine(const DS_SafePtr<InnerParticleRoutine>& routine, bool applyNow) {
  // An empty pointer would only crash the next step.
  if (!routine) return;
  routines.push_back(routine);
  if (applyNow) routine->Apply(0, *this);
}

bool ClassicParticle::Update(float step) {
  if (controlRoutine && !controlRoutine->Apply(step, *this)) return false;

  // Each step's routines start from neutral multipliers and collect force afresh, so nothing
  // carries over from the previous step.
  for (float& f : factors) f = 1;
  force = D3DXVECTOR3(0, 0, 0);

  bool alive = true;
  for (const DS_SafePtr<InnerParticleRoutine>& routine : routines) {
    if (!routine->Apply(step, *this)) {
      alive = false;
      break;
    }
  }

  // An infinite speed has no direction either: dividing by it would give NaN.
  const float length = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
  if (length > 0 && length <= std::numeric_limits<float>::max()) {
    direction = velocity / length;
  } else {
    direction = D3DXVECTOR3(0, 1, 0);
  }
  normal.x = -direction.y;
  normal.y = direction.x;
  return alive;
}

void AdvanceParticleList(ParticleList& list, float step, ParticleList* held) {
  ParticlePrefetch prefetch(list);
  for (auto it = list.begin(); it != list.end();) {
    prefetch.Step();
    // The iterator moves on before the current entry may be unlinked, so erase and splice never
    // invalidate it.
    const auto particle = it++;
    if (*particle && (*particle)->Update(step)) continue;
    // A reference count above one means some other list still holds the particle. splice moves the
    // node without freeing anything.
    if (held && particle->RefCount() > 1) {
      held->splice(held->end(), list, particle);
    } else {
      list.erase(particle);
    }
  }
  // Held entries whose last reference is this list now leave it together.
  if (held) held->remove_if([](const DS_SafePtr<ClassicParticle>& p) { return p.RefCount() == 1; });
}

DS_SafePtr<ClassicParticle>& AppendNewParticle(ParticleList& list, const D3DXVECTOR3& start) {
  list.emplace_back(new ClassicParticle(start));
  return list.back();
}
