/*
 * Motion laws that act about a centre: the law shape's centre plus centreOffset, or centreOffset
 * alone when there is no shape. The radial law sends each particle along the line from the centre
 * through its random start point. The spiral law hands a random 0..1 value and sign to a spiral
 * transform. The tunnel law attaches a transform that each step turns the particle about the
 * centre and projects its depth into displacement and size. Speed and offset sit in the centred
 * block under each law's own block.
 */
#include "particles_nodes/laws/centred_laws.h"

#include <algorithm>
#include <cstdlib>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "geometry/paths/curve_sample.h"
#include "particles_nodes/params/block_io.h"
#include "particles_nodes/transforms/orbit_transforms.h"

namespace {

// A block head of an old layout: read and dropped.
void SkipBlockHead(DS_IOF_Archive& archive) { archive.ReadParentVersion(); }

}  // namespace

// ---- centred

QXI_PtclSysMLaw_Centred::QXI_PtclSysMLaw_Centred() { speed.base.Set(100); }

bool QXI_PtclSysMLaw_Centred::SetCentre(const LawShape* shape) {
  // Only the pointer is kept; the law does not own the shape, and the call always reports success.
  centre_ = shape;
  return true;
}

D3DXVECTOR3 QXI_PtclSysMLaw_Centred::CentreOf(const LawShape* shape) const {
  const QXI_VGeom2D* s = ShapeOf(shape);
  return s ? s->GetCentre() + centreOffset : centreOffset;
}

bool QXI_PtclSysMLaw_Centred::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysMLaw_Centred", 1);
  speed.Save(archive);
  archive->WriteFloat(centreOffset.x);
  archive->WriteFloat(centreOffset.y);
  archive->WriteFloat(centreOffset.z);
  return QXI_PtclSys_MotionLaw::Save(archive);
}

void QXI_PtclSysMLaw_Centred::Load(DS_IOF_Archive& archive, int) {
  // speed is written with its own Save but read through ReadGraphSpreadParam; the two must stay in
  // step.
  ReadGraphSpreadParam(archive, speed);
  archive->ReadFloat(centreOffset.x);
  archive->ReadFloat(centreOffset.y);
  archive->ReadFloat(centreOffset.z);
  QXI_PtclSys_MotionLaw::Load(archive, archive.ReadParentVersion());
}

// ---- radial

void QXI_PtclSysMLaw_Radial::InitParticle(PtclSysParticle& particle, const LawShape* shape) {
  const QXI_VGeom2D* s = ShapeOf(shape);
  // Without a shape the particle keeps the position it came with.
  if (s) s->RandomPoint(particle.position);
  const D3DXVECTOR3 d = particle.position - CentreOf(shape);
  const float length = VectorLength(d);
  D3DXVECTOR3 direction;
  // A particle exactly on the centre has no line to follow, so it takes the shape's random
  // direction, or any angle 0..360 with no shape.
  if (length > 0) {
    direction = d / length;
  } else if (s) {
    direction = s->RandomDirection();
  } else {
    RandomVectorInAngleRange(&direction, 1, 0, 360);
  }
  // 0 sends particles outward, 1 inward and 2 either way at random; any other value acts as 0.
  // With setting 1 and a point at (10,0) from the centre, a speed of 100 gives velocity (-100,0).
  const int setting = directionSetting.Value();
  float sign = 1;
  if (setting == 1) sign = -1;
  if (setting == 2) sign = RandomSign();
  particle.velocity = direction * (DrawSpeed(speed) * sign);
}

bool QXI_PtclSysMLaw_Radial::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysMLaw_Radial", 3);
  archive->WriteInt(directionSetting.Value());
  return QXI_PtclSysMLaw_Centred::Save(archive);
}

void QXI_PtclSysMLaw_Radial::Load(DS_IOF_Archive& archive, int version) {
  // Version 1 has no direction setting, so the current value is kept.
  if (version >= 2) LoadDirect(archive, directionSetting);
  if (version >= 3) {
    QXI_PtclSysMLaw_Centred::Load(archive, archive.ReadParentVersion());
    return;
  }
  // Versions before 3 hold speed between two dropped heads and no centre offset, which keeps its
  // current value.
  SkipBlockHead(archive);
  ReadGraphSpreadParam(archive, speed);
  SkipBlockHead(archive);
}

// ---- spiral

void QXI_PtclSysMLaw_Spiral::InitParticle(PtclSysParticle& particle, const LawShape* shape) {
  if (const QXI_VGeom2D* s = ShapeOf(shape)) s->RandomPoint(particle.position);
  // Drawn once per particle and kept by the transform.
  const float r = RandomInRange(0, 1);
  const float sign = RandomSign();
  AttachTransform<PtclTr_Spiral>(particle, r, sign, &spiral, shape, &centreOffset);
}

bool QXI_PtclSysMLaw_Spiral::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysMLaw_Spiral", 2);
  spiral.Save(archive);
  return QXI_PtclSysMLaw_Centred::Save(archive);
}

void QXI_PtclSysMLaw_Spiral::Load(DS_IOF_Archive& archive, int version) {
  spiral.Load(archive);
  if (version >= 2) {
    QXI_PtclSysMLaw_Centred::Load(archive, archive.ReadParentVersion());
  } else {
    // Version 1 has no centred block; speed and centreOffset keep their current values.
    SkipBlockHead(archive);
  }
}

// ---- tunnel

QXI_PtclSysMLCentred_Tunel::QXI_PtclSysMLCentred_Tunel() { speed.base.SetScale(2.0f); }

void QXI_PtclSysMLCentred_Tunel::InitParticle(PtclSysParticle& particle, const LawShape* shape) {
  if (const QXI_VGeom2D* s = ShapeOf(shape)) s->RandomPoint(particle.position);
  AttachTransform<Transform>(particle, this, RandomSign());
  particle.flags |= PtclSysParticle::kPlacedByDisplacement;
}

bool QXI_PtclSysMLCentred_Tunel::Transform::Apply(float dt, PtclSysParticle& p) {
  const QXI_PtclSysMLCentred_Tunel& law = *law_;
  const D3DXVECTOR3 c = law.CentreOf(law.GetCentre());
  const int turning = law.turning.Value();
  // turning 0 turns one way and 1 the other; any other value uses the sign drawn for this particle
  // in InitParticle.
  const float s = turning == 0 ? 1.0f : turning == 1 ? -1.0f : sign_;
  D3DXMATRIX turn;
  // A new speed draw each step, scaled by dt, so the turn per step follows the frame time.
  MatrixRotationAboutPoint(&turn, c, D3DXVECTOR3(0, 0, 1), DrawSpeed(law.speed) * s * dt);
  D3DXVec3TransformCoord(&p.position, &p.position, &turn);

  const float depth = law.depth.ScaledValue();
  const float focal = law.focal.ScaledValue();
  const bool comingOut = law.depthDirection.Value() == 1;
  // Beyond 0..1 a life coming out would put the particle behind the eye: focal + z = 0.
  const float life = std::clamp(p.lifeFraction, 0.0f, 1.0f);
  // Going in, z grows from 0 at birth to depth at death; coming out, it shrinks from depth to 0.
  const float z = depth * (comingOut ? 1 - life : life);
  const D3DXVECTOR3 d = c - p.position;
  p.position.z = z;
  p.velocity = d;
  // With depth 100, focal 100 and life 0.5 going in, z = 50 and f = 1/3: the particle is drawn a
  // third of the way toward the centre and its size is scaled by 2/3.
  const float f = z / (focal + z);
  p.displacement = d * f;
  p.size *= 1 - f;
  p.direction = NormaliseOrZero(d);
  // Coming out, the offset at full depth is taken off. The displacement is then 0 at birth and
  // reaches -d * depth / (focal + depth) at death, away from the centre: half of d with the
  // numbers above.
  if (comingOut) p.displacement -= d * (depth / (focal + depth));
  return true;
}

bool QXI_PtclSysMLCentred_Tunel::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysMLCentred_Tunel", 1);
  SaveParam(archive, depth);
  archive->WriteInt(turning.Value());
  archive->WriteInt(depthDirection.Value());
  SaveParam(archive, focal);
  return QXI_PtclSysMLaw_Centred::Save(archive);
}

void QXI_PtclSysMLCentred_Tunel::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, depth);
  // Read in the order Save writes them, ahead of the centred block.
  LoadDirect(archive, turning);
  LoadDirect(archive, depthDirection);
  LoadParam(archive, focal);
  QXI_PtclSysMLaw_Centred::Load(archive, archive.ReadParentVersion());
}
