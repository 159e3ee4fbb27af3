#pragma once
#include "particles_nodes/geometry/emit_geometry.h"

// Geometries whose particles stay with their parent: a wandering cloud, a single follower
// and a trail.

// `Count` particles per parent, started in a `Width` x `Height` box about `Offset`, that
// wander and are steered back when they leave it.
class QXI_PSGeometry_Swarm : public QXI_PtclSys_Geometry {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) override;

  MediaParamT<unsigned int> Count;
  UINTSclaleTo<float> WanderSpeed{0.04f, 0.0f, 0};
  UINTSclaleTo<float> ChangeRate{0.02f, 0.1f, 0};
  UINTSclaleTo<float> TurnTime{0.02f, 0.02f, 0};
  MediaParamT<unsigned int> Width;
  MediaParamT<unsigned int> Height;
};

// One particle per parent that takes the parent's life fraction and direction and is
// shaped by the over-life curves.
class QXI_PSGeometry_Point : public QXI_PtclSys_Geometry {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) override;
};

// A trail of points behind the parent: the newest point follows the parent until it is
// 10 units from the point before, then a new point is laid. Each point holds the length
// of its segment as its texture cell's u scale and lives 2 seconds.
class QXI_PSGeometry_Trace : public QXI_PtclSys_Geometry {
 public:
  static constexpr float kSegmentLength = 10.0f;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;
};
