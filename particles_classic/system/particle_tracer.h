#pragma once
#include "particles_classic/emitters/imitter_pair.h"
#include "particles_classic/system/particle_system_params.h"

// A trail behind other particles: for every particle of a source list it emits a few
// particles on a small circle around that particle's drawn centre. It is embedded in the
// system whose particles it follows, which stores it in its own record, steps it each frame
// and draws its particles with its block.
class QXI_ParticleTracer {
 public:
  static constexpr long kVersion = 4;

  QXI_ParticleTracer() = default;
  QXI_ParticleTracer(const QXI_ParticleTracer& other);
  QXI_ParticleTracer& operator=(const QXI_ParticleTracer&) = delete;
  virtual ~QXI_ParticleTracer() = default;

  // `a` scales the circle and the drift (its meaning is the embedding system's); `step` is
  // the frame's step. Without a positive lifetime nothing is emitted, but the trail ages.
  void Step(const ParticleList& sources, float a, float step);
  virtual void PrepareParticle(ClassicParticle& p, const D3DXVECTOR3& centre, float a);

  void Save(DS_IOF_Archive& archive) const;
  void Load(DS_IOF_Archive& archive);

  ImitterPair<QXI_CircleImitter, QXI_EvenImitter> emitter;
  ParticleSystemParams params;
  UINTSclaleTo<float> lifetime{0.01f, 0.0f, 0};
  UINTSclaleTo<float> spreadFactor{0.01f, 0.0f, 0};
  UINTSclaleTo<float> driftSpeed{0.02f, -1.0f, 0};
  ParticleList particles;
};

// A particle's drawn centre: its position moved along its two lateral axes by factors 4
// and 5.
D3DXVECTOR3 DrawnCentre(const ClassicParticle& p);
