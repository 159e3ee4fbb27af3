#pragma once
#include "core/params/angle_params.h"
#include "core/params/area_params.h"
#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/system/particle_system_ctrl.h"

// Particles flowing across `area` from the edge c2-c0 to the edge c3-c1, each on its own
// slightly scattered line, at a jittered speed.
class DS_StreamPtclSys : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  DS_StreamPtclSys();
  DS_StreamPtclSys(const DS_StreamPtclSys& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void LoadTagged(DS_IOF_Archive& archive);
  // Unless placed, the area is 0.8 of the scene around its centre.
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_StreamPtclSys(*this); }
  // Adds and spreads the step's particles itself; returns none.
  ParticleList EmitParticles(float step) override;

  QXI_EvenImitter counter;
  MediaQuad area;
  TimeParam lifetime;
  QXI_JitterParam speed;
  UINTSclaleTo<float> scatter{0.002f, 0.0f, 0};
};

// A stream whose default area runs the other way.
class DS_PtclSmoke2 : public DS_StreamPtclSys {
 public:
  DS_PtclSmoke2() = default;
  DS_PtclSmoke2(const DS_PtclSmoke2& other);
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_PtclSmoke2(*this); }

  MediaParamT<unsigned int> presetValue1;
  MediaParamT<unsigned int> presetValue2;
  MediaParamT<int> presetMode;
};

// Particles leaving a centre along one or more arms and spiralling outwards; the arms may
// turn with time.
class QXI_VortexPtclSys : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  QXI_VortexPtclSys();
  QXI_VortexPtclSys(const QXI_VortexPtclSys& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Unless placed, the centre is the scene's.
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_VortexPtclSys(*this); }
  ParticleList EmitParticles(float step) override;

  QXI_PointImitter emitter;
  QXI_EvenImitter counter;
  UINTSclaleTo<float> radialSpeed{2.0f, 0.0f, 0};
  UINTSclaleTo<float> swirl{0.01f, 0.0f, 0};
  MediaParamT<int> reverse;
  MediaDirection direction;
  MediaParamT<unsigned int> armWidth;
  MediaParamT<unsigned int> arms;
  MediaSpeedParam armTurn;
  MediaParamT<int> armTurnReverse;
  MediaParamT<unsigned int> radiusLimit;
  float lastStep = 0;
  float lastTurn = 0;
  float turnPhase = 0;  // degrees turned so far, modulo 360

 private:
  void InitParticle(ClassicParticle& p);
};

// Sets the velocity from the position every step: a constant speed away from the centre
// plus a turn whose speed grows with the distance, so all particles turn at one rate.
class IPR_VortexVel : public InnerParticleRoutine {
 public:
  IPR_VortexVel(const MediaParamT<D3DXVECTOR3>& centre, const UINTSclaleTo<float>& radialSpeed,
                const UINTSclaleTo<float>& swirl, const MediaParamT<int>& reverse)
      : centre(&centre), radialSpeed(&radialSpeed), swirl(&swirl), reverse(&reverse) {}
  bool Apply(float step, ClassicParticle& p) override;

  const MediaParamT<D3DXVECTOR3>* centre;
  const UINTSclaleTo<float>* radialSpeed;
  const UINTSclaleTo<float>* swirl;
  const MediaParamT<int>* reverse;
};
