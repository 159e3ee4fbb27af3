#pragma once
#include "core/params/container_params.h"
#include "core/params/spread_params.h"
#include "geometry/shapes/vgeom2d.h"
#include "particles_nodes/params/motion_blocks.h"
#include "particles_nodes/particle.h"

// Motion about a centre: circling, moving to or from it, spiralling.

// Turns the position about the centre at the owner's speed (degrees per second); the
// direction setting picks +1, -1 or the particle's own random sign.
class PtclTr_Circular : public QXI_PtclTransform {
 public:
  PtclTr_Circular(float r, float sign, const D3DXVECTOR3& centre, SpreadSource speed,
                  const MediaParamT<int>* directionSetting)
      : r_(r), sign_(sign), centre_(centre), speed_(speed), setting_(directionSetting) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  float r_;
  float sign_;
  D3DXVECTOR3 centre_;
  SpreadSource speed_;
  const MediaParamT<int>* setting_;
};

// Moves away from the centre (setting 0) or towards it (any other setting); a particle on
// the centre stays.
class PtclTr_Radial : public QXI_PtclTransform {
 public:
  PtclTr_Radial(float r, const D3DXVECTOR3& centre, SpreadSource speed, const MediaParamT<int>* setting)
      : r_(r), centre_(centre), speed_(speed), setting_(setting) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  float r_;
  D3DXVECTOR3 centre_;
  SpreadSource speed_;
  const MediaParamT<int>* setting_;
};

// Turns the position about the spiral's centre (its position, plus the shape's centre
// when `shape` is given and holds one, plus the law's offset) and sets the velocity of the
// spiral motion, outwards or (inward switch set) inwards; the radial part moves the
// position only through a kinematic transform.
class PtclTr_Spiral : public QXI_PtclTransform {
 public:
  PtclTr_Spiral(float r, float sign, const SpiralMotionParams* spiral,
                const QXI_SmartGeom<QXI_VGeom2D>* shape, const D3DXVECTOR3* centreOffset)
      : r_(r), sign_(sign), spiral_(spiral), shape_(shape), centreOffset_(centreOffset) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  float r_;
  float sign_;
  const SpiralMotionParams* spiral_;
  const QXI_SmartGeom<QXI_VGeom2D>* shape_;
  const D3DXVECTOR3* centreOffset_;
};
