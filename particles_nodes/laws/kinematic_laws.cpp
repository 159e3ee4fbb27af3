/*
 * Implements the base motion law and the three laws that place a particle on a shape and launch
 * it. The kinematic law picks a random point on the shape. The vector law adds a velocity along x
 * turned by the angle and a spread draw. The normal law launches along the shape's normal at its
 * point. Each Save writes its own block head and fields and then calls its parent's Save, so the
 * most derived block comes first. Each Load reads its own fields, then passes the parent block's
 * version to the parent's Load.
 */
#include "particles_nodes/laws/kinematic_laws.h"

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "geometry/paths/curve_sample.h"
#include "geometry/shapes/curve_shapes.h"

namespace {

// (x, y) turned about z by minus `radians`.
D3DXVECTOR3 TurnedBack(const D3DXVECTOR3& v, float radians) {
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, -radians);
  D3DXVECTOR3 out;
  // TransformNormal uses only the rotation part of the matrix, so the vector is turned but never
  // moved, and z stays as it was.
  D3DXVec3TransformNormal(&out, &v, &turn);
  return out;
}

}  // namespace

// ---- base

bool QXI_PtclSys_MotionLaw::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSys_MotionLaw", 1);
  return true;
}

float QXI_PtclSys_MotionLaw::DrawSpeed(const GraphSpreadParam& speed) {
  // Each call draws afresh, so the particles of one law get different speeds.
  return speed.ValueAt(0, RandomInRange(0, 1));
}

// ---- kinematic

QXI_PtclSysMLaw_Kinematic::QXI_PtclSysMLaw_Kinematic() { speed.base.Set(100); }

void QXI_PtclSysMLaw_Kinematic::InitParticle(PtclSysParticle& particle, const LawShape* shape) {
  if (const QXI_VGeom2D* s = ShapeOf(shape)) s->RandomPoint(particle.position);
}

bool QXI_PtclSysMLaw_Kinematic::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysMLaw_Kinematic", 1);
  speed.Save(archive);
  return QXI_PtclSys_MotionLaw::Save(archive);
}

void QXI_PtclSysMLaw_Kinematic::Load(DS_IOF_Archive& archive, int) {
  ReadGraphSpreadParam(archive, speed);
  QXI_PtclSys_MotionLaw::Load(archive, archive.ReadParentVersion());
}

// ---- vector

void QXI_PtclSysMLaw_Vector::Launch(PtclSysParticle& particle, const D3DXVECTOR3& direction) const {
  const float s = spread.Radians();
  // The spread is a full width: a spread of 90 degrees gives an offset of -45 to 45 degrees about
  // the angle.
  const float a = angle.Radians() + 0.5f * RandomInRange(-s, s);
  particle.velocity = TurnedBack(direction, a) * DrawSpeed(speed);
}

void QXI_PtclSysMLaw_Vector::InitParticle(PtclSysParticle& particle, const LawShape* shape) {
  QXI_PtclSysMLaw_Kinematic::InitParticle(particle, shape);
  Launch(particle, D3DXVECTOR3(1, 0, 0));
}

bool QXI_PtclSysMLaw_Vector::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysMLaw_Vector", 2);
  SaveParam(archive, angle);
  SaveParam(archive, spread);
  return QXI_PtclSysMLaw_Kinematic::Save(archive);
}

void QXI_PtclSysMLaw_Vector::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, angle);
  // Version 1 blocks carry no spread, so it keeps the value it had before Load.
  if (version >= 2) LoadParam(archive, spread);
  QXI_PtclSysMLaw_Kinematic::Load(archive, archive.ReadParentVersion());
}

// ---- normal

void QXI_PtclSysMLaw_Normal::InitParticle(PtclSysParticle& particle, const LawShape* shape) {
  D3DXVECTOR3 n(1, 0, 0);
  if (const QXI_VGeom2D* s = ShapeOf(shape)) {
    const float u = RandomInRange(0, 1);
    const float v = RandomInRange(0, 1);
    // Cleared so that a point given without a direction leaves it zero, which the next test
    // catches.
    n = D3DXVECTOR3(0, 0, 0);
    s->PointAt(u, v, particle.position, &n);
    // A curve's point comes with its tangent, of the segment's length: not a normal.
    if (IsZero(n) || dynamic_cast<const QXI_VGeom2D_Curve*>(s)) n = s->NormalAt(particle.position);
    // Launch then gets a unit direction, so the drawn speed alone sets the velocity's size.
    n = NormaliseOrUnitX(n);
  }
  Launch(particle, n);
}

bool QXI_PtclSysMLaw_Normal::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysMLaw_Normal", 1);
  return QXI_PtclSysMLaw_Vector::Save(archive);
}

void QXI_PtclSysMLaw_Normal::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSysMLaw_Vector::Load(archive, archive.ReadParentVersion());
}
