#pragma once
#include "core/params/media_param_t.h"
#include "core/params/scaled_param.h"
#include "particles_classic/emitters/imitter_geom.h"

// How many particles to emit for a step of `step` seconds: never negative, never more than
// kMaxParticlesPerCall. Counters keep their time state for the life of their system.
class QXI_ImetterCaunter {
 public:
  virtual ~QXI_ImetterCaunter() = default;
  virtual int GetCount(float step) = 0;
};

// A steady rate: the time not yet turned into a whole particle stays in `carry`, so no
// particle is lost to rounding. Nothing (and no carry) while the rate is not positive.
// Beyond the per-call limit the excess is dropped, not carried, so one huge step cannot
// leave a backlog that floods the frames after it.
class QXI_EvenImitter : public QXI_ImetterCaunter {
 public:
  int GetCount(float step) override;

  float carry = 0;
  UINTSclaleTo<float> rate{0.2f, 0.0f, 100};  // particles per second
};

// One particle at random intervals in [minInterval, maxInterval] seconds; the first at
// once. A long step releases all that fell due. Both bounds 0 emit one on every call; an
// interval drawn not positive counts one and ends the call.
class QXI_RndImitter : public QXI_ImetterCaunter {
 public:
  int GetCount(float step) override;

  MediaParamT<float> minInterval{0.5f};
  MediaParamT<float> maxInterval{1.5f};
  float elapsed = 0;
  float nextEmission = 0;
};
