#pragma once
#include "core/params/angle_params.h"
#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/system/particle_system_ctrl.h"

// Particles leaving one point (or a disc around it) at one speed within a cone, each dying
// after travelling `range`. A fixed `count` goes out over each cycle of the timeline.
class QXI_BurstPtclSys : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 4;

  QXI_BurstPtclSys();
  QXI_BurstPtclSys(const QXI_BurstPtclSys& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The tag and version of this block, then Load: for the derived blocks.
  void LoadTagged(DS_IOF_Archive& archive);

  void Restart() override;
  // Sets the block's lateral-wave flag; unless placed, the burst starts at the scene centre.
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_BurstPtclSys(*this); }
  ParticleList EmitParticles(float step) override;
  // One new particle's life, routines, start offset and velocity.
  virtual void InitParticle(const DS_SafePtr<ClassicParticle>& p);

  QXI_PointImitter emitter;
  MediaParamT<unsigned int> count;
  UINTSclaleTo<float> speed{4.0f, 0.0f, 0};
  MediaParamT<unsigned int> range;
  MediaParamT<int> tilted;
  MediaDirection direction;
  MediaParamT<unsigned int> spread;
  MediaParamT<int> sourceShape;
  MediaParamT<unsigned int> radius;
  int emittedCount = 0;

 protected:
  // Emitter, count, speed, range, tilt, direction, spread: shared with the old fountain.
  void LoadCoreFields(DS_IOF_Archive& archive);
  // The old layouts' gravity pair, which becomes the block's gravity.
  void LoadLegacyGravity(DS_IOF_Archive& archive);
  // The envelopes the old layouts implied.
  void SetLegacyEnvelopes();
  // The particles of this step, set up and in the live list.
  ParticleList EmitCount(int n);
};

// The burst's particles at a steady rate instead of a count per cycle.
class QXI_FontainPtclSys : public QXI_BurstPtclSys {
 public:
  static constexpr int kVersion = 2;

  QXI_FontainPtclSys() = default;
  QXI_FontainPtclSys(const QXI_FontainPtclSys& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void LoadTagged(DS_IOF_Archive& archive);
  void Restart() override { QXI_ParticleSystemCtrl::Restart(); }
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_FontainPtclSys(*this); }
  ParticleList EmitParticles(float step) override;

  QXI_EvenImitter counter;
};

// Fire: the particles speed up along the emission direction by the block's gravity.
class DS_PtclFire : public QXI_FontainPtclSys {
 public:
  DS_PtclFire() = default;
  DS_PtclFire(const DS_PtclFire& other);
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_PtclFire(*this); }
  void InitParticle(const DS_SafePtr<ClassicParticle>& p) override;

  MediaParamT<int> presetMode;
  MediaParamT<unsigned int> presetValue1;
  MediaParamT<unsigned int> presetValue2;
  MediaParamT<unsigned int> presetValue3;
};

// Smoke: blown sideways by `wind`, never pulled by gravity.
class DS_PtclSmoke : public QXI_FontainPtclSys {
 public:
  DS_PtclSmoke() = default;
  DS_PtclSmoke(const DS_PtclSmoke& other);
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_PtclSmoke(*this); }
  void InitParticle(const DS_SafePtr<ClassicParticle>& p) override;

  MediaParamT<unsigned int> presetValue;
  UINTSclaleTo<float> wind{10.0f, -500.0f, 0};
};

class DS_PtclFireStream : public QXI_FontainPtclSys {
 public:
  DS_PtclFireStream() = default;
  DS_PtclFireStream(const DS_PtclFireStream& other)
      : QXI_FontainPtclSys(other), presetValue(other.presetValue) {}
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_PtclFireStream(*this); }

  MediaParamT<unsigned int> presetValue;
};

// A fountain under its own tag, with no fields of its own (stored as version 0).
class DS_WaterJet : public QXI_FontainPtclSys {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version) { QXI_FontainPtclSys::LoadTagged(archive); }
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_WaterJet(*this); }
};

class DS_LightBeams : public QXI_FontainPtclSys {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version) { QXI_FontainPtclSys::LoadTagged(archive); }
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_LightBeams(*this); }
};
