#pragma once
#include "particles_classic/emitters/imitter_geom.h"
#include "particles_classic/system/particle_system_ctrl.h"
#include "particles_classic/system/particle_tracer.h"

// A fixed number of particles wandering in the rectangle of `area`: each cruises at 75-100
// units a second, eases into a new random heading now and then, and is steered back to the
// centre when it leaves. The particles never die; Populate sets their number.
class QXI_BrownAnimation : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  QXI_BrownAnimation();
  QXI_BrownAnimation(const QXI_BrownAnimation& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Unless placed, the area is the whole scene; then Populate.
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Update(float time) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_BrownAnimation(*this); }
  ParticleList EmitParticles(float step) override { return ParticleList(); }

  // Cuts the list to `count` or adds wanderers up to it (within the live cap).
  void Populate();
  // A wanderer's drawn width: size percent of the first image's width, 0 without one.
  float WandererWidth() const;

  MediaParamT<unsigned int> count;
  UINTSclaleTo<float> stepScale{0.04f, 0.0f, 0};
  UINTSclaleTo<float> turnRate{0.02f, 0.1f, 0};
  UINTSclaleTo<float> turnTime{0.02f, 0.02f, 0};
  QXI_RectImitter area;
  MediaSpeedParam timeSpeed;
  float lastTime = 0;
  float step = 0;
  float totalTime = 0;

 protected:
  // The own clock: the step since the last time, capped at 0.2 s, times `timeSpeed`.
  void AdvanceClock(float time);
};

// Wanderers that leave a trail of short-lived particles. Buffer 0 holds the trail, drawn
// first with the tracer's block; buffer 1 the wanderers.
class QXI_Firefly : public QXI_BrownAnimation {
 public:
  static constexpr int kVersion = 2;

  QXI_Firefly() = default;
  QXI_Firefly(const QXI_Firefly& other) : QXI_BrownAnimation(other), tracer(other.tracer) {}

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // One pass for each of the two blocks (trail and wanderers) whose glow reads the scene.
  int NeedsBackground() const override;
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Update(float time) override;
  void Draw(DS_ABRender& renderer, int& pass) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_Firefly(*this); }

  QXI_ParticleTracer tracer;

 private:
  // The first layout had one block for both: the trail takes its first image, colours and
  // effect, the wanderers keep the second image.
  void SplitLegacyBlock();
};

// The wandering of one particle of a QXI_BrownAnimation; the owner's parameters are read
// at every use. Never ends its particle.
class IPR_Brownian : public InnerParticleRoutine {
 public:
  // Draws the cruising velocity (length, then angle) and the time to the first turn.
  IPR_Brownian(const MediaQuad& area, const UINTSclaleTo<float>& stepScale,
               const UINTSclaleTo<float>& turnRate, const UINTSclaleTo<float>& turnTime);
  bool Apply(float step, ClassicParticle& p) override;

  const MediaQuad* area;
  const UINTSclaleTo<float>* stepScale;
  const UINTSclaleTo<float>* turnRate;
  const UINTSclaleTo<float>* turnTime;
  D3DXVECTOR3 velocity;
  D3DXVECTOR3 acceleration{0, 0, 0};
  float accelTime = 0;
  float untilTurn;
  unsigned char inside = 1;

 private:
  void DrawUntilTurn();
  // Eases from the current velocity into `target` over the turn time.
  void EaseTowards(const D3DXVECTOR3& target);
};
