#pragma once
#include "particles_classic/routines/life_routines.h"

// The life routine of a line's head: it ages like IPR_ConstantAge but never dies of age;
// its lifetime only paces the head's colour and envelopes over one run.
class IPR_HeadAge : public IPR_ConstantAge {
 public:
  using IPR_ConstantAge::IPR_ConstantAge;
  bool Apply(float step, ClassicParticle& p) override {
    p.values[0] += step;
    return true;
  }
};
