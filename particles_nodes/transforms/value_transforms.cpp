/*
 * Applies each value transform to the particle float its index selects: the multipliers scale it
 * by a fixed factor, the owner's scaled value, a spread value at the float's seed or a graph at
 * the life fraction, and the harmonic and noise waves move a phase by frequency times dt. Every
 * Apply returns true.
 */
#include "particles_nodes/transforms/value_transforms.h"

#include <cmath>
#include <cstdlib>

bool PtclTr_PrmMultiplicator::Apply(float, PtclSysParticle& particle) {
  Target(particle) *= factor_;
  return true;
}

bool PtclTr_FloatPrmMultip::Apply(float, PtclSysParticle& particle) {
  Target(particle) *= value_->ScaledValue();
  return true;
}

bool PtclTr_JitterCtrl::Apply(float, PtclSysParticle& particle) {
  Target(particle) *= spread_->SpreadValue(Seed(particle));
  return true;
}

bool PtclTr_TimePrm::Apply(float, PtclSysParticle& particle) {
  Target(particle) *= param_->ValueAt(particle.lifeFraction, Seed(particle));
  return true;
}

bool PtclTr_Harmonic::Apply(float dt, PtclSysParticle& particle) {
  // The phase belongs to the transform, so each Apply call moves it on by frequency × dt.
  phase_ += frequency_->ScaledValue() * dt;
  const float amplitude = amplitude_->ScaledValue();
  // With reference 1 and amplitude 0.5, a cosine of -1 multiplies the value by (-1 - 1) × 0.5 + 1
  // = 0.
  if (reference_ != 0) {
    Target(particle) *= (Wave() - reference_) * amplitude + reference_;
  } else {
    Target(particle) += Wave() * amplitude;
  }
  return true;
}

float PtclTr_Harmonic::Wave() const { return std::cos(phase_); }

PtclTr_Perlin::PtclTr_Perlin(int index, const UINTSclaleTo<float>* frequency,
                             const UINTSclaleTo<float>* amplitude, float reference, float phase)
    : PtclTr_Harmonic(index, frequency, amplitude, reference, phase) {
  const int32_t r = std::rand() % 32767;
  noise_.persistence = 0.5;
  noise_.baseFrequency = 1.0;
  noise_.scale = 2.0;
  noise_.octaves = 1;
  noise_.offset = r * r + 2;
}

float PtclTr_Perlin::Wave() const {
  return static_cast<float>(NoiseGenerator::Sample2D(noise_, Phase(), 0) * noise_.scale);
}
