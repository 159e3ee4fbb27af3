#pragma once
#include <cstddef>

#include "core/math/scalar.h"
#include "particles_classic/system/particle_system_ctrl.h"

class SceneContext;

// What the ready-made systems share: the timeline's value, the room left in the live list,
// the counts they derive from stored values, and the attach steps.

// The value of the object's current timeline; 0 without one.
float TimelineValue(const QXI_RenderObjData& object);

// A count computed in floats as an integer within 0..room: negative, NaN and huge values
// clamp before the conversion, so a stored count near 2^32 cannot wrap.
int ClampCount(float n, size_t room);

// The one-shot families' emission: the timeline's share of `count` not yet released in
// this cycle. While the timeline is off the cycle starts over; on a timeline that never
// turns off, `count` goes out once per Restart.
int OneShotCount(const QXI_RenderObjData& object, unsigned int count, int& emittedCount, size_t room);

// The base attach and exactly one buffer; then the scene to centre on, or null when the
// object keeps its placement or no scene is current.
const SceneContext* AttachOneBuffer(QXI_ParticleSystemCtrl& system, QXI_ParticleSystemMech* mech);
