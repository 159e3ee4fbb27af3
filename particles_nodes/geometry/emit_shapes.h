#pragma once
#include "core/params/angle_params.h"
#include "core/params/scaled_param.h"
#include "particles_nodes/geometry/emitter_geometry.h"
#include "particles_nodes/params/force_params.h"

// The emit shapes that start particles on the emitter's figure. Each makes the particles
// due at the parent, places them, gives them a start direction and speed and the
// transforms that move them, then holds them and appends them to the caller's list. A
// shape without a figure emits nothing.
//
// The parent's rotation turns what is placed relative to the parent: an attached
// particle's position as it is, a free one's about the parent's world position.

// From the figure's emit point along the figure's direction (reversed on request), under
// gravity and drag.
class QXI_PSGeomEmit_Point : public QXI_PSGeometry_Emitter {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // Before version 2 a sector figure from three stored values; the inversion from 3.
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;

  MediaParamT<int> RandomYaw;
  ForceParams Forces;
  MediaParamT<int> InvertDirection;
};

// Orbits about the start position at the emitter's speed in degrees per second, one way,
// the other or a random way per particle, moving out or in at the radial speed.
class QXI_PSGeomEmit_Circular : public QXI_PSGeometry_Emitter {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // The radial speed and mode from version 2 (before, both 0).
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;

  MediaParamT<int> OrbitMode;
  QXI_JitterParam RadialSpeed;
  MediaParamT<int> RadialMode;
};

// At random points of the figure, in directions within the sector (90 degrees points
// up), under gravity and drag.
class QXI_PSGeomEmit_Sector : public QXI_PSGeometry_Emitter {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // Before version 2 a sector figure from three stored values.
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;

  MediaSector Sector;
  ForceParams Forces;
};

// As the sector, or in edge mode from the figure's edge, its direction turned by the
// sector's angle less a whole turn, spread by up to the width either way.
class QXI_PSGeomEmit_Rect : public QXI_PSGeometry_Emitter {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // Before version 2 a rectangle figure from two stored values; the edge mode from 3.
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;

  MediaSector Sector;
  ForceParams Forces;
  MediaParamT<int> EdgeMode;
};
