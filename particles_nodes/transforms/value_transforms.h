#pragma once
#include "core/math/noise.h"
#include "core/params/spread_params.h"
#include "particles_nodes/params/motion_blocks.h"
#include "particles_nodes/particle.h"

// Transforms that scale or shift one of the particle's addressable floats; the float six
// places further on is that value's random seed.
class PtclTr_FloatPrm : public QXI_PtclTransform {
 public:
  // `index` in 0..17, so that its seed is one of the 24 floats.
  explicit PtclTr_FloatPrm(int index) : index_(index) {}

 protected:
  float& Target(PtclSysParticle& p) const { return p.Value(index_); }
  float Seed(const PtclSysParticle& p) const { return p.Value(index_ + 6); }

 private:
  int index_;
};

class PtclTr_PrmMultiplicator : public PtclTr_FloatPrm {
 public:
  PtclTr_PrmMultiplicator(int index, float factor) : PtclTr_FloatPrm(index), factor_(factor) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  float factor_;
};

// Multiplies by the owner's value, read every step.
class PtclTr_FloatPrmMultip : public PtclTr_FloatPrm {
 public:
  PtclTr_FloatPrmMultip(int index, const UINTSclaleTo<float>* value)
      : PtclTr_FloatPrm(index), value_(value) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const UINTSclaleTo<float>* value_;
};

// Multiplies by the owner's spread value at the value's seed.
class PtclTr_JitterCtrl : public PtclTr_FloatPrm {
 public:
  PtclTr_JitterCtrl(int index, const SpreadFloatParam* spread) : PtclTr_FloatPrm(index), spread_(spread) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const SpreadFloatParam* spread_;
};

// Multiplies by the owner's graph at the life fraction times its spread value at the seed.
class PtclTr_TimePrm : public PtclTr_FloatPrm {
 public:
  PtclTr_TimePrm(int index, const GraphSpreadParam* param) : PtclTr_FloatPrm(index), param_(param) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const GraphSpreadParam* param_;
};

// A wave on one value: with reference q = 0 the wave is added, otherwise the value is
// multiplied by (wave - q) x amplitude + q. The phase runs at the owner's frequency.
class PtclTr_Harmonic : public PtclTr_FloatPrm {
 public:
  PtclTr_Harmonic(int index, const UINTSclaleTo<float>* frequency, const UINTSclaleTo<float>* amplitude,
                  float reference, float phase)
      : PtclTr_FloatPrm(index),
        frequency_(frequency),
        amplitude_(amplitude),
        reference_(reference),
        phase_(phase) {}
  PtclTr_Harmonic(int index, const ModeScaledParams* wave, float reference, float phase)
      : PtclTr_Harmonic(index, &wave->frequency, &wave->amplitude, reference, phase) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 protected:
  // The wave at the current phase.
  virtual float Wave() const;
  float Phase() const { return phase_; }

 private:
  const UINTSclaleTo<float>* frequency_;
  const UINTSclaleTo<float>* amplitude_;
  float reference_;
  float phase_;
};

// As the harmonic wave with value noise in place of the cosine. Draws its noise seed.
class PtclTr_Perlin : public PtclTr_Harmonic {
 public:
  PtclTr_Perlin(int index, const UINTSclaleTo<float>* frequency, const UINTSclaleTo<float>* amplitude,
                float reference, float phase);
  PtclTr_Perlin(int index, const ModeScaledParams* wave, float reference, float phase)
      : PtclTr_Perlin(index, &wave->frequency, &wave->amplitude, reference, phase) {}

 protected:
  float Wave() const override;

 private:
  NoiseGenerator noise_;
};
