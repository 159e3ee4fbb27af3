/*
 * Sets a particle's colour and drives its values or factors on each step. Every Apply here returns
 * true, so none of these routines ends a particle. Factor routines multiply into factors[channel],
 * so several routines on one channel compound.
 */
#include "particles_classic/routines/value_routines.h"

#include <cmath>
#include <cstdlib>

#include "core/params/scaled_param.h"
#include "particles_classic/particle/classic_particle.h"

namespace {

// Extracts the byte at `shift`; for example, shift 8 of 0x123456 gives 0x34.
unsigned long Channel(unsigned long colour, int shift) { return (colour >> shift) & 255; }

// One channel of the blend, truncated toward zero. Past either end of the life it
// saturates rather than wrapping into another colour.
unsigned long BlendChannel(unsigned long c0, unsigned long c1, int shift, float t) {
  const float from = static_cast<float>(Channel(c0, shift));
  const float to = static_cast<float>(Channel(c1, shift));
  return SaturateToByte((to - from) * t + from);
}

}  // namespace

bool IPR_Color::Apply(float step, ClassicParticle& p) {
  const std::vector<unsigned long>& colours = settings->colours.Value();
  const int mode = settings->mode.Value();
  // Mode 0 ignores age entirely, and an empty list leaves the colour unchanged.
  if (mode == 0) {
    if (!colours.empty()) p.color = colours[0];
    return true;
  }

  float t = phase;
  if (settings->positionSource.Value() == 0) {
    // Without a control routine the lifetime counts as 1, so the age itself is the position.
    const float life = p.controlRoutine ? p.controlRoutine->GetLifetime() : 1.0f;
    t = p.values[0] / life;
  }

  if (mode == 1) {
    if (colours.size() < 2) return true;
    // Only the low three bytes are built, so any higher byte of the previous colour becomes 0.
    p.color = BlendChannel(colours[0], colours[1], 0, t) | BlendChannel(colours[0], colours[1], 8, t) << 8 |
              BlendChannel(colours[0], colours[1], 16, t) << 16;
    return true;
  }

  // Halves round to even, as the current rounding mode does by default.
  const float index = std::nearbyint((static_cast<float>(colours.size()) - 1) * t);
  // A negative t, a t that runs far enough past 1, or a NaN t fails these tests, and the colour is
  // left as it is.
  if (index >= 0 && index < static_cast<float>(colours.size())) p.color = colours[static_cast<size_t>(index)];
  return true;
}

bool IPR_Increment::Apply(float step, ClassicParticle& p) {
  const float age = p.values[0];
  // Acts only when the age moves forward, so a repeated or earlier age adds nothing.
  if (remaining > 0 && age > lastAge) {
    const float d = std::fabs(rate * (age - lastAge));
    lastAge = age;
    // The last step is clipped to what remains. With rate 2, remaining 1 and an age step of 0.75,
    // d is 1.5 but only 1 is added; remaining falls to -0.5, which stops later steps.
    p.values[channel] += std::copysign(std::fmin(d, remaining), rate);
    remaining -= d;
  }
  return true;
}

bool IPR_IncrementM::Apply(float step, ClassicParticle& p) {
  const float age = p.values[0];
  float v = startValue;
  // endAge is tested first, so when startAge equals endAge the division below is never reached.
  if (age > endAge) {
    v = endValue;
  } else if (age > startAge) {
    // With a ramp from 1 down to 0 over ages 2 to 4, age 3 gives a factor of 0.5.
    v = startValue + (endValue - startValue) * (age - startAge) / (endAge - startAge);
  }
  p.factors[channel] *= v;
  return true;
}

float IPR_Harmonic::Value(const ClassicParticle& p) const {
  return std::cos(p.values[0] * frequency + phase) * amplitude + offset;
}

bool IPR_Harmonic::Apply(float step, ClassicParticle& p) {
  p.factors[channel] *= Value(p);
  return true;
}

IPR_Perlin::IPR_Perlin(ClassicParticle& p, int channel, float amplitude, float offset, float frequency)
    : OscilationRoutine(channel), offset(offset) {
  noise.persistence = 0.5;
  noise.baseFrequency = frequency;
  noise.octaves = 3;
  noise.scale = amplitude * 0.5f;
  // std::rand() is non-negative, so the seed lies in [0, 32766] and the offset is at least 2.
  const int32_t seed = std::rand() % 32767;
  noise.offset = seed * seed + 2;
  // Applies at step 0, so the factor carries the noise before the first real step.
  Apply(0, p);
}

bool IPR_Perlin::Apply(float step, ClassicParticle& p) {
  // The noise is sampled along x at the routine's own accumulated time, not at the particle's age.
  const float x = time + step;
  time += step;
  const float v = static_cast<float>(NoiseGenerator::Sample2D(noise, x, 0) * noise.scale) + offset;
  p.factors[channel] *= v;
  return true;
}
