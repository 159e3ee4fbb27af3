#pragma once
#include "core/math/noise.h"
#include "core/params/colour_records.h"
#include "particles_classic/routines/inner_routine.h"

// Routines that colour the particle or drive one of its values or factors.

// Sets the particle's colour from the owner's colour list (read live): mode 0 the first
// colour; mode 1 a blend of the first two; other modes a palette step. The position in the
// list is the particle's age over its life (its control routine's lifetime, 1 without
// one), or the routine's own phase when the list asks for it. A list too short for its
// mode, or a position off the list, leaves the colour as it is.
class IPR_Color : public InnerParticleRoutine {
 public:
  IPR_Color(const ColorListParams& settings, float phase) : settings(&settings), phase(phase) {}
  bool Apply(float step, ClassicParticle& p) override;

  const ColorListParams* settings;
  float phase;
};

// Drifts values[channel] at `rate` per second of age until `remaining` in all has been
// added (with the sign of the rate).
class IPR_Increment : public FloatParamRoutine {
 public:
  IPR_Increment(int channel, float rate, float remaining, float lastAge = 0)
      : FloatParamRoutine(channel), lastAge(lastAge), remaining(remaining), rate(rate) {}
  bool Apply(float step, ClassicParticle& p) override;

  float lastAge;
  float remaining;
  float rate;
};

// Multiplies factors[channel] by a ramp over age: startValue up to startAge, a straight
// line to endValue at endAge, endValue after it.
class IPR_IncrementM : public FloatParamRoutine {
 public:
  IPR_IncrementM(int channel, float startValue, float endValue, float startAge, float endAge)
      : FloatParamRoutine(channel),
        startValue(startValue),
        endValue(endValue),
        startAge(startAge),
        endAge(endAge) {}
  bool Apply(float step, ClassicParticle& p) override;

  float startValue;
  float endValue;
  float startAge;
  float endAge;
};

// factors[channel] x= cos(age x frequency + phase) x amplitude + offset.
class IPR_Harmonic : public OscilationRoutine {
 public:
  IPR_Harmonic(int channel, float phase, float offset, float frequency, float amplitude)
      : OscilationRoutine(channel),
        phase(phase),
        offset(offset),
        frequency(frequency),
        amplitude(amplitude) {}
  bool Apply(float step, ClassicParticle& p) override;
  // The factor this routine multiplies by at the particle's current age.
  float Value(const ClassicParticle& p) const;

  float phase;
  float offset;
  float frequency;
  float amplitude;
};

// factors[channel] x= noise over the routine's own time x the amplitude + offset. Each
// routine has its own noise (seeded by one rand() draw).
class IPR_Perlin : public OscilationRoutine {
 public:
  // Noise of 3 octaves, persistence 0.5, base frequency `frequency`, scaled by
  // `amplitude` x 0.5; applied once to `p` at once.
  IPR_Perlin(ClassicParticle& p, int channel, float amplitude, float offset, float frequency);
  bool Apply(float step, ClassicParticle& p) override;

  float time = 0;
  float offset;
  NoiseGenerator noise;  // its scale is the amplitude
};
