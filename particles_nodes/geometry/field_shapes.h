#pragma once
#include <d3dx9math.h>

#include "core/params/angle_params.h"
#include "core/params/scaled_param.h"
#include "particles_nodes/geometry/emitter_geometry.h"

// Emit shapes seen in perspective.

// Particles at fixed random points of a `FieldWidth` x `FieldDepth` field, drawn smaller
// and nearer the horizon the deeper they stand. The field coordinate is kept in the
// velocity's x and y (not integrated), and the held particles stay sorted by depth, far
// to near.
class QXI_PSGeomEmit_Field : public QXI_PSGeometry_Emitter {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;

  MediaParamT<unsigned int> FieldWidth;
  MediaParamT<unsigned int> FieldDepth;
  UINTSclaleTo<float> Tilt{-0.01f, 1.0f, 0};
};

// Particles that start along the segment from `StreamStart` to `StreamEnd`, their
// directions blended from `StartDirection` to `EndDirection` along it (90 degrees points
// up), moving at the emitter's speed; with `Perspective`, faster and larger on one side.
class QXI_PSGeomEmit_Stream : public QXI_PSGeometry_Emitter {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) override;

  // The unit vectors of the two directions, y pointing up the screen.
  D3DXVECTOR3 StartVector() const { return Upright(StartDirection); }
  D3DXVECTOR3 EndVector() const { return Upright(EndDirection); }

  MediaParamT<D3DXVECTOR3> StreamStart;
  MediaParamT<D3DXVECTOR3> StreamEnd;
  MediaDirection StartDirection;
  MediaDirection EndDirection;
  MediaParamT<int> Perspective;

 private:
  static D3DXVECTOR3 Upright(const MediaDirection& direction) {
    return D3DXVECTOR3(direction.UnitX().x, -direction.UnitX().y, 0);
  }
};
