#pragma once
#include "core/params/angle_params.h"
#include "particles_classic/emitters/imitter_counter.h"
#include "particles_classic/system/particle_system_ctrl.h"

// Particles starting anywhere in a rectangle or a circle sector, flying off within an
// emission sector and dying after `lifetime`. A fixed `count` goes out over each cycle of
// the timeline.
class QXI_SplashPtclSys : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 2;

  QXI_SplashPtclSys() = default;
  QXI_SplashPtclSys(const QXI_SplashPtclSys& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void LoadTagged(DS_IOF_Archive& archive);

  void Restart() override;
  // Sets the block's lateral-wave flag; unless placed, both geometries fill the scene.
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_SplashPtclSys(*this); }
  ParticleList EmitParticles(float step) override;
  void InitParticle(ClassicParticle& p);

  QXI_RectImitter rectEmitter;
  QXI_SectorImitter sectorEmitter;
  MediaParamT<int> useSector;
  MediaParamT<unsigned int> count;
  TimeParam lifetime;
  MediaSector emitDirection;
  UINTSclaleTo<float> speed{1.0f, 0.0f, 0};
  int emittedCount = 0;

 protected:
  // The first layout's phase durations, turned into the lifetime and the two envelopes.
  void LoadLegacyPhases(DS_IOF_Archive& archive);
  ParticleList EmitCount(int n);
};

// The splash's particles at a steady rate.
class QXI_SprayPtclSys : public QXI_SplashPtclSys {
 public:
  static constexpr int kVersion = 2;

  QXI_SprayPtclSys() = default;
  QXI_SprayPtclSys(const QXI_SprayPtclSys& other) : QXI_SplashPtclSys(other), counter(other.counter) {}

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void LoadTagged(DS_IOF_Archive& archive);
  void Restart() override { QXI_ParticleSystemCtrl::Restart(); }
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_SprayPtclSys(*this); }
  ParticleList EmitParticles(float step) override;

  QXI_EvenImitter counter;
};

// Fog: a slow spray, with a longer pre-run so it is thick from the first frame.
class DS_PtclFog : public QXI_SprayPtclSys {
 public:
  DS_PtclFog();
  DS_PtclFog(const DS_PtclFog& other) : QXI_SprayPtclSys(other), presetValue(other.presetValue) {}
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_PtclFog(*this); }
  float PreRunTime() const override { return 8.0f; }

  MediaParamT<unsigned int> presetValue;
};

class DS_PtclSmoke3 : public QXI_SprayPtclSys {
 public:
  DS_PtclSmoke3() = default;
  DS_PtclSmoke3(const DS_PtclSmoke3& other) : QXI_SprayPtclSys(other), presetValue(other.presetValue) {}
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_PtclSmoke3(*this); }

  MediaParamT<unsigned int> presetValue;
};

class DS_BokehLights : public QXI_SprayPtclSys {
 public:
  DS_BokehLights() = default;
  DS_BokehLights(const DS_BokehLights& other) : QXI_SprayPtclSys(other), presetValue(other.presetValue) {}
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_BokehLights(*this); }

  MediaParamT<int> presetValue;
};

// A spray under its own tag, with no fields of its own.
class DS_Shimmer : public QXI_SprayPtclSys {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version) { QXI_SprayPtclSys::LoadTagged(archive); }
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_Shimmer(*this); }
};
