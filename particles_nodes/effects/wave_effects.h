#pragma once
#include "particles_nodes/effects/effect.h"
#include "particles_nodes/params/motion_blocks.h"

// Effects that oscillate with the clock's elapsed time. The wave is a cosine (or, in mode
// 1, value noise) at frequency x elapsed + phase; with the random-phase flag each
// particle's copy uses its own phase, so an emitter's particles do not move in step.
class QXI_PtclSysEffect_TimeFunc : public QXI_ParticlSystem_Effect {
 public:
  QXI_PtclSysEffect_TimeFunc();
  QXI_PtclSysEffect_TimeFunc(const QXI_PtclSysEffect_TimeFunc& other);
  bool Save(DS_IOF_Archive& archive) override;
  // Value pair, wave; from version 2 the random-phase flag and the phase.
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<SpreadFloatParam> value;  // stored, not used by any step
  DS_SafePtr<ModeScaledParams> wave;
  DS_SafePtr<MediaParamTB<int>> useRandomPhase;
  DS_SafePtr<UINTSclaleTo<float>> phase;  // percent of a turn
  float randomPhase;

 protected:
  // The wave value at the clock's elapsed time, in [-1, 1].
  float Wave(const EffectClock& clock) const;
  float Amplitude() const { return wave->amplitude.ScaledValue(); }
};

// Shakes the particle's drawing offset along a direction, by up to the amplitude in units.
class QXI_PtclSysEffect_Vibration : public QXI_PtclSysEffect_TimeFunc {
 public:
  QXI_PtclSysEffect_Vibration();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_SmartAngle> direction;  // default 90 degrees
};

// Stretches and squeezes the particle along the direction, by 1 + wave x amplitude.
class QXI_PtclSysEffect_Deformation : public QXI_PtclSysEffect_Vibration {
 public:
  QXI_PtclSysEffect_Deformation();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);
};

// Pulses one of the particle's addressable floats between itself (wave -1) and
// 1 - amplitude times itself (wave 1).
class QXI_PtclSysEffect_Pulsation : public QXI_PtclSysEffect_TimeFunc {
 public:
  // Also what its reader sets before loading: the size, and the wave's third value 100.
  QXI_PtclSysEffect_Pulsation();
  bool Save(DS_IOF_Archive& archive) override;
  // An index outside the particle's floats changes nothing.
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  int index = 1;
};

// Swings the particle's angle by up to the amplitude in degrees.
class QXI_PtclSysEffect_Swinging : public QXI_PtclSysEffect_TimeFunc {
 public:
  QXI_PtclSysEffect_Swinging();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);
};
