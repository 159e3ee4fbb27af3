#pragma once
#include <vector>

#include "core/params/container_params.h"
#include "particles_nodes/effects/effect.h"

using EffectList = QXI_SmartVectorPtr<QXI_ParticlSystem_Effect>;

// The one transform an emitter gives each new particle: a private copy of every effect of
// the emitter's list, run in list order on a clock of the particle's own. Copies come from
// the free lists, so births allocate nothing once the lists are warm.
class PtclTr_EffectsVector : public QXI_PtclTransform {
 public:
  // `list` and `source` are the emitter's, which outlive its particles; `source` may be
  // null.
  PtclTr_EffectsVector(const EffectList* list, const QXI_SmartGeom<QXI_VGeom2D>* source) : list_(list) {
    clock_.source = source;
  }
  // Drops the copies held, then copies every effect of the list afresh and lets each
  // copy set the particle up.
  void Reset(PtclSysParticle& particle) override;
  // Advances the clock by dt (capped at 0.2 s, times its speed), then runs every copy.
  bool Apply(float dt, PtclSysParticle& particle) override;

  const EffectClock& Clock() const { return clock_; }

 private:
  using Copies = std::vector<DS_SafePtr<QXI_ParticlSystem_Effect>,
                             FreeListAllocator<DS_SafePtr<QXI_ParticlSystem_Effect>>>;

  Copies effects_;
  const EffectList* list_;
  EffectClock clock_;
};
