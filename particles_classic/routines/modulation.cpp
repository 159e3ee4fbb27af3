/*
 * Builds the harmonic or noise routine that the group's mode chooses and attaches it to one factor
 * channel. Both public entry points share one helper and differ only in whether the swing is
 * centred on zero or on 1 - amplitude.
 */
#include "particles_classic/routines/modulation.h"

#include "core/math/scalar.h"
#include "particles_classic/particle/classic_particle.h"
#include "particles_classic/routines/value_routines.h"

namespace {

void AttachModulation(const ModeTwoScaledParams& params, int channel, ClassicParticle& p, bool centred) {
  const float f = params.frequency.ScaledValue();
  const float a = params.amplitude.ScaledValue();
  switch (params.mode.Value()) {
    case 1: {
      const float phase = Random01() * kTwoPi;
      // With centred off the offset is 1 - A, so with A = 0.25 the factor swings between 0.5 and
      // 1. Centred, it swings between -A and A.
      IPR_Harmonic* harmonic = new IPR_Harmonic(channel, phase, centred ? 0 : 1 - a, f, a);
      // Multiplies in the value at the current age right away, as IPR_Perlin's constructor does
      // for the noise case.
      p.factors[channel] *= harmonic->Value(p);
      p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(harmonic), false);
      break;
    }
    case 2:
      p.AddRoutine(
          DS_SafePtr<InnerParticleRoutine>(new IPR_Perlin(p, channel, 4 * a, centred ? 0 : 1 - a, f)), false);
      break;
    default:
      break;
  }
}

}  // namespace

void AttachFactorModulation(const ModeTwoScaledParams& params, int channel, ClassicParticle& p) {
  AttachModulation(params, channel, p, false);
}

void AttachCenteredModulation(const ModeTwoScaledParams& params, int channel, ClassicParticle& p) {
  AttachModulation(params, channel, p, true);
}
