#pragma once
#include "geometry/paths/spline_path.h"
#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/system/particle_system_ctrl.h"

// Particles streamed along a spline path from its first point to its end, inside a band
// of `width` that can open at the start and close at the end, wobbling across it.
class QXI_ParticlePath : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_ParticlePath(*this); }
  ParticleList EmitParticles(float step) override;
  // Until the path is full; none without a speed.
  float PreRunTime() const override;
  // The wobble, the band's taper and the life routine of a new particle.
  void SetUpParticle(ClassicParticle& p);

  SplinePath path;
  QXI_EvenImitter rate;
  // Path units per second (the base's `speed` is the object's clock rate).
  MediaSpeedParam speed;
  UINTSclaleTo<float> speedSpread{-0.01f, 1.0f, 0};
  MediaParamT<unsigned int> width;
  MediaParamT<int> noiseWobble;
  UINTSclaleTo<float> wobbleFrequency{0.0004f, 0.0f, 0};
  UINTSclaleTo<float> startWidth{0.01f, 0.0f, 0};
  UINTSclaleTo<float> endWidth{0.01f, 0.0f, 0};
  UINTSclaleTo<float> startRamp{0.01f, 0.0f, 0};
  UINTSclaleTo<float> endRampStart{0.01f, 0.0f, 0};
};

// Traces its path once per cycle of its timeline, dropping a particle at each of
// `pointCount` evenly spaced points; each flies off square to the path.
class QXI_ParticleTrace : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  QXI_ParticleTrace();
  QXI_ParticleTrace(const QXI_ParticleTrace& other) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_ParticleTrace(*this); }
  ParticleList EmitParticles(float step) override;
  float PreRunTime() const override { return 0.0f; }
  // One step of the trace for a timeline in `state` with cycle `cycleLength`.
  void Trace(float step, int state, float cycleLength);
  void Drop(const D3DXVECTOR3& point, const D3DXVECTOR3& direction);

  SplinePath path;
  MediaParamT<unsigned int> pointCount;
  TimeParam lifetime;
  MediaParamT<unsigned int> scatter;
  UINTSclaleTo<float> speed{1.0f, 0.0f, 0};
  float progress = 0;
  DS_SafePtr<CurveTracker> walker;
};
