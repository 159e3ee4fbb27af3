#pragma once
#include "core/params/scaled_param.h"
#include "particles_nodes/params/motion_blocks.h"
#include "particles_nodes/physics/stripe_physics.h"

// Turns each parent particle into a line particle carrying a chain of points laid along x
// from 0 to 1; the line node draws the chain as a strip.
class QXI_PtclSysPhys_Curves : public QXI_PtclSysPhys_PntStripes {
 public:
  // Curve sizes as read or set are held to these.
  static constexpr unsigned int kMaxCurvePoints = 16384;

  QXI_PtclSysPhys_Curves();
  bool Save(DS_IOF_Archive& archive) override;
  // A line and its curve per parent, in order, until the point budget is spent.
  void Emit(const ParticleList& parents, ParticleList& out) override;
  // Updates the line particles and drops the records of the dead ones.
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  // Gives every line particle its transforms again and a new curve.
  void RegenerateCurves();
  // Spin, line values B, A and alpha, from version 2 line values C and D.
  void Load(DS_IOF_Archive& archive, int version);

  SpinParams spin;
  GraphSpreadParam lineValueB;
  GraphSpreadParam lineValueA;
  GraphSpreadParam lineAlpha;
  GraphSpreadParam lineValueC;
  GraphSpreadParam lineValueD;

 private:
  void AttachLineTransforms(PtclSysParticle& line) const;
};

// An evenly divided straight chain.
class QXI_PtclSysPhys_LineCurv : public QXI_PtclSysPhys_Curves {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  DS_SafePtr<QXI_PtclSysPhys_Points> MakeCurve(PtclSysParticle& line) override;
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<unsigned int> segments{10};  // 1 .. kMaxCurvePoints - 1
};

// A flickering bolt: repeated midpoint displacement whose offsets drift over time.
class QXI_PtclSysPhys_FractalCurv : public QXI_PtclSysPhys_Curves {
 public:
  static constexpr unsigned int kMaxIterations = 14;

  bool Save(DS_IOF_Archive& archive) override;
  DS_SafePtr<QXI_PtclSysPhys_Points> MakeCurve(PtclSysParticle& line) override;
  // Moves the midpoints coarse to fine, so each follows neighbours already placed.
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<unsigned int> iterations{5};
  UINTSclaleTo<float> amplitude{0.004f, 0.0f, 50};
  UINTSclaleTo<float> speed{0.1f, 0.0f, 50};  // knot intervals per second; not stored

  float phaseStep = 0;
  float phase = 0;
  float lastDt = 0;
};

// An evenly divided chain displaced by octaves of drifting value noise that scrolls
// along the line.
class QXI_PtclSysPhys_PerlinCurv : public QXI_PtclSysPhys_Curves {
 public:
  static constexpr unsigned int kMaxOctaves = 16;

  QXI_PtclSysPhys_PerlinCurv();
  bool Save(DS_IOF_Archive& archive) override;
  DS_SafePtr<QXI_PtclSysPhys_Points> MakeCurve(PtclSysParticle& line) override;
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  // Subdivisions; version 1 no displacement, version 2 the amplitude base alone, from
  // version 3 the whole amplitude, octaves, knots and knot speed, from version 4 the
  // scroll speed.
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<unsigned int> subdivisions{2};
  GraphSpreadParam noiseAmplitude;  // base scale 0.002, default 0.1
  MediaParamT<unsigned int> octaves{2};
  MediaParamT<unsigned int> knots{2};
  UINTSclaleTo<float> knotSpeed{0.05f, 0.0f, 50};
  UINTSclaleTo<float> scrollSpeed;

  float knotStep = 0;
  float knotTime = 0;
  float scrollStep = 0;
  float scrollOffset = 0;
};
