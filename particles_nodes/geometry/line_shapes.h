#pragma once
#include "core/params/angle_params.h"
#include "particles_nodes/geometry/emitter_geometry.h"

// Emit shapes on the emitter's spline path.

// Particles that run along the path from its start at the emitter's speed and end with
// it. Attached particles move and die with their parent.
class QXI_PSGeomEmit_Line : public QXI_PSGeometry_Line {
 public:
  QXI_PSGeomEmit_Line();
  bool Save(DS_IOF_Archive& archive) override;
  // Version 1 holds the path itself above a plain emitter block; later versions hold
  // the line block.
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;
};

// Particles that start at random points of the path and fly off in a direction within
// `Spread` degrees of `Direction`, taken from the path's tangent there or, with
// `AbsoluteDirection`, as it is (90 degrees points up). They live `Lifetime` seconds.
class QXI_PSGeomEmit_Path : public QXI_PSGeomEmit_Line {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;

  MediaParamT<int> AbsoluteDirection;
  MediaDirection Direction;
  MediaParamT<unsigned int> Spread;
};
