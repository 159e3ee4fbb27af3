#pragma once
#include "core/params/scaled_blocks.h"
#include "core/params/scaled_param.h"
#include "core/params/spread_params.h"
#include "particles_nodes/params/force_params.h"
#include "particles_nodes/particle.h"
#include "particles_nodes/transforms/value_transforms.h"

// The per-particle transforms the emit geometries attach to the particles they make.

// Multiplies by the owner's jitter amount at the value's seed.
class PtclTr_JitterUpdater : public PtclTr_FloatPrm {
 public:
  PtclTr_JitterUpdater(int index, const QXI_JitterParam* jitter) : PtclTr_FloatPrm(index), jitter_(jitter) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const QXI_JitterParam* jitter_;
};

// A harmonic (mode 1) or noise (mode 2) oscillation of one value, as the owner's record
// says each frame; any other mode leaves the value and both phases alone. A rest level of
// 1 multiplies the value, 0 shifts it.
class PtclTr_Oscilator : public QXI_PtclTransform {
 public:
  // The noise draws its seed here, after the caller drew `phase`.
  PtclTr_Oscilator(int index, const ModeTwoScaledParams* wave, float restLevel, float phase)
      : harmonic_(index, &wave->frequency, &wave->amplitude, restLevel, phase),
        noise_(index, &wave->frequency, &wave->amplitude, restLevel, phase),
        wave_(wave) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  PtclTr_Harmonic harmonic_;
  PtclTr_Perlin noise_;
  const ModeTwoScaledParams* wave_;
};

// Multiplies by the owner's over-life curve at the life fraction.
class PtclTr_AgeTransform : public PtclTr_FloatPrm {
 public:
  PtclTr_AgeTransform(int index, const SevenScaledParams* curve) : PtclTr_FloatPrm(index), curve_(curve) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const SevenScaledParams* curve_;
};

class QXI_PSGeometry_Swarm;

// The wander of a swarm particle: a drifting velocity that changes now and then while the
// particle is inside the swarm's box, and is steered back towards the swarm's offset when
// it leaves.
class PtclTr_Brownian : public QXI_PtclTransform {
 public:
  // Draws the wander velocity (length, then angle) and the time to the first change.
  explicit PtclTr_Brownian(const QXI_PSGeometry_Swarm* swarm);
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  float DrawChangeTime() const;
  void SteerTowards(const D3DXVECTOR3& target);

  const QXI_PSGeometry_Swarm* swarm_;
  D3DXVECTOR3 wander_;
  D3DXVECTOR3 steering_{0, 0, 0};
  float steeringLeft_ = 0;
  float toChange_;
  bool inside_ = true;
};

// Gravity and drag into the acceleration, for the kinematic transform after it to
// integrate. The squared-speed drag of mode 1 is scaled by the particle's size spread.
class PtclTr_StandardForces : public QXI_PtclTransform {
 public:
  PtclTr_StandardForces(const ForceParams* forces, const SpreadFloatParam* sizeJitter)
      : forces_(forces), sizeJitter_(sizeJitter) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const ForceParams* forces_;
  const SpreadFloatParam* sizeJitter_;
};

class QXI_PSGeomEmit_Field;
class QXI_PSGeomEmit_Stream;

// Places a field particle from its fixed field coordinate (held in its velocity x and y)
// in perspective: the deeper, the smaller and the nearer the horizon. A field without
// depth shows no perspective; the tilt counts within [-1, 1]; z stays at the field's
// offset.
class PtclTr_PerspectiveField : public QXI_PtclTransform {
 public:
  explicit PtclTr_PerspectiveField(const QXI_PSGeomEmit_Field* field) : field_(field) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const QXI_PSGeomEmit_Field* field_;
};

// Moves a stream particle along its direction at its own jittered speed; with
// perspective, speed and size scale with its distance across the stream. A stream whose
// ends meet, or whose directions give no factor, scales by 1.
class PtclTr_PerspectiveFlow : public QXI_PtclTransform {
 public:
  PtclTr_PerspectiveFlow(const QXI_PSGeomEmit_Stream* stream, float seed) : stream_(stream), seed_(seed) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const QXI_PSGeomEmit_Stream* stream_;
  float seed_;
};
