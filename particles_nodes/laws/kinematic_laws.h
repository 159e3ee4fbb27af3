#pragma once
#include "core/params/angle_params.h"
#include "core/params/container_params.h"
#include "core/params/spread_params.h"
#include "core/registry/registry.h"
#include "geometry/shapes/vgeom2d.h"
#include "particles_nodes/particle.h"

// The shape parameter an owner samples its particles from. Laws keep a pointer to the
// parameter rather than to the shape, so a transform that reads it every step sees a
// replaced shape instead of a freed one.
using LawShape = QXI_SmartGeom<QXI_VGeom2D>;

// Gives a new particle its start position and motion, and for some laws a transform that
// keeps moving it. One law serves every particle of its owner (an emit geometry, a physics
// or a motion-law effect), which outlives them.
class QXI_PtclSys_MotionLaw : public QXI_IOF_Item {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // The shape the centred laws turn about; the others ignore it.
  virtual bool SetCentre(const LawShape* shape) { return true; }
  virtual const LawShape* GetCentre() const { return nullptr; }
  // `shape` may be null or hold no shape: the position then stays as the caller set it.
  virtual void InitParticle(PtclSysParticle& particle, const LawShape* shape) = 0;
  virtual bool NeedsTransform() const { return false; }

  // The base block has no fields.
  void Load(DS_IOF_Archive&, int) {}

 protected:
  static const QXI_VGeom2D* ShapeOf(const LawShape* shape) { return shape ? shape->Value().Get() : nullptr; }
  // The speed of one particle: the base at a fresh spread draw, times the graph at 0.
  static float DrawSpeed(const GraphSpreadParam& speed);
};

// Places the particle at a random point of the shape; nothing more.
class QXI_PtclSysMLaw_Kinematic : public QXI_PtclSys_MotionLaw {
 public:
  QXI_PtclSysMLaw_Kinematic();
  bool Save(DS_IOF_Archive& archive) override;
  void InitParticle(PtclSysParticle& particle, const LawShape* shape) override;
  void Load(DS_IOF_Archive& archive, int version);

  GraphSpreadParam speed;  // default 100
};

// Sends the particle along a fixed angle, with a random spread about it.
class QXI_PtclSysMLaw_Vector : public QXI_PtclSysMLaw_Kinematic {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void InitParticle(PtclSysParticle& particle, const LawShape* shape) override;
  // Angle, from version 2 the spread, then the kinematic block.
  void Load(DS_IOF_Archive& archive, int version);

  QXI_SmartAngle angle;
  QXI_SmartAngle spread;

 protected:
  // The velocity along `direction` turned by minus the angle and a spread draw.
  void Launch(PtclSysParticle& particle, const D3DXVECTOR3& direction) const;
};

// Sends the particle out along the shape's unit normal at a random point, turned by the
// angle: the out-direction the point comes with, or the shape's normal there when it comes
// with none or the shape is a curve. Without a shape it keeps the position and launches
// along x, as the vector law does.
class QXI_PtclSysMLaw_Normal : public QXI_PtclSysMLaw_Vector {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void InitParticle(PtclSysParticle& particle, const LawShape* shape) override;
  void Load(DS_IOF_Archive& archive, int version);
};
