#pragma once
#include "core/params/scaled_param.h"
#include "geometry/shapes/curve_shapes.h"
#include "particles_nodes/params/motion_blocks.h"
#include "particles_nodes/params/physics_blocks.h"
#include "particles_nodes/physics/physics.h"

// The single particle at the root of a system: placed by the position parameter, turned by
// the orientation block, sized and faded by its size and transparency. It never spawns.
class QXI_PtclSysPhys_RootPnt : public QXI_PtclSysPhys_Points {
 public:
  // Makes the root particle with its orientation, size and alpha transforms.
  QXI_PtclSysPhys_RootPnt();
  bool Save(DS_IOF_Archive& archive) override;
  // Keeps the root particle: the children take it again after a reset.
  void Clear() override;
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  // Position, orientation block, from version 2 size and transparency, then the point set.
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<D3DXVECTOR3> position;
  OrientationParams orientation;
  UINTSclaleTo<float> size{0.01f, 0.0f, 100};
  QXI_SmartAlpha transparency;
  // Also the first particle of the list; it lives as long as the physics.
  DS_SafePtr<PtclSysParticle> rootParticle;
};

// A fixed number of children for every parent particle, made parent by parent. Children
// die with their parent.
class QXI_PtclSysPhys_ConstPntGroup : public QXI_PtclSysPhys_Points {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // Stops making particles once the physics is full.
  void Emit(const ParticleList& parents, ParticleList& out) override;
  void OnParticleCreated(PtclSysParticle& particle) override {
    particle.flags |= PtclSysParticle::kDiesWithParent;
  }
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<unsigned int> count{1};
};

// Children that run along a curve (a B-spline unless loaded otherwise).
class QXI_PtclSysPhys_Track : public QXI_PtclSysPhys_ConstPntGroup {
 public:
  QXI_PtclSysPhys_Track();
  bool Save(DS_IOF_Archive& archive) override;
  // A curve follower; track children do not die with their parent.
  void OnParticleCreated(PtclSysParticle& particle) override;
  // The curve (kept only when the shape read is a curve); from version 2 the motion block
  // in its perspective form and the timing block, before it the motion form alone.
  void Load(DS_IOF_Archive& archive, int version);

  QXI_SmartGeom<QXI_VGeom2D_Curve> curve;
  TrackPerspectiveParams motion;
  TrackTimingParams timing;
};

// A track whose children run in perspective.
class QXI_PtclSysPhys_TrackPerspective : public QXI_PtclSysPhys_Track {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void OnParticleCreated(PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);
};
