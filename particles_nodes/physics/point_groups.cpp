/*
 * Implements the point groups. A root point holds one particle for the whole system, a constant
 * group gives each parent a fixed count of children, and the track kinds put those children on a
 * curve. Each Save writes its own block head and then calls its base's Save. Each Load reads its
 * fields and then its base, with the version read from the archive, so both walk the same order.
 * The track kinds change only OnParticleCreated, which the group's Emit calls for every child it
 * makes.
 */
#include "particles_nodes/physics/point_groups.h"

#include "core/params/param_archive.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "particles_nodes/transforms/path_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

// ---- root point

QXI_PtclSysPhys_RootPnt::QXI_PtclSysPhys_RootPnt() : rootParticle(new PtclSysParticle()) {
  AttachTransform<PtclTr_Orientation>(*rootParticle, &orientation);
  // Size drives parameter 1 of the root particle and transparency drives parameter 2.
  AttachTransform<PtclTr_FloatPrmMultip>(*rootParticle, 1, &size);
  AttachTransform<PtclTr_FloatPrmMultip>(*rootParticle, 2, &transparency);
  particles.push_back(rootParticle);
}

void QXI_PtclSysPhys_RootPnt::Clear() {
  particles.clear();
  // The root particle goes back in, so it stays first and the list is never empty after a clear.
  particles.push_back(rootParticle);
}

void QXI_PtclSysPhys_RootPnt::Update(const ParticleList&, float dt, ParticleList& out) {
  out.clear();
  // The position is copied from the parameter each step, before the particle's Update, so its
  // transforms start from the current place.
  rootParticle->position = position.Value();
  // Only the root is updated, directly, so no dead-particle pass runs over the list.
  rootParticle->Update(dt);
}

bool QXI_PtclSysPhys_RootPnt::Save(DS_IOF_Archive& archive) {
  // Version 2 added size and transparency after the orientation block.
  archive.WriteBlockHead(L"QXI_PtclSysPhys_RootPnt", 2);
  const D3DXVECTOR3& at = position.Value();
  archive->WriteFloat(at.x);
  archive->WriteFloat(at.y);
  archive->WriteFloat(at.z);
  orientation.Save(archive);
  SaveParam(archive, size);
  SaveParam(archive, transparency);
  return QXI_PtclSysPhys_Points::Save(archive);
}

void QXI_PtclSysPhys_RootPnt::Load(DS_IOF_Archive& archive, int version) {
  // Starting from the current value lets the three floats fill one vector before a single Set.
  D3DXVECTOR3 at = position.Value();
  archive->ReadFloat(at.x);
  archive->ReadFloat(at.y);
  archive->ReadFloat(at.z);
  position.Set(at);
  orientation.Load(archive);
  // Older blocks keep the size and transparency set by the constructor.
  if (version >= 2) {
    LoadParam(archive, size);
    LoadParam(archive, transparency);
  }
  QXI_PtclSysPhys_Points::Load(archive, archive.ReadParentVersion());
}

// ---- constant point group

void QXI_PtclSysPhys_ConstPntGroup::Emit(const ParticleList& parents, ParticleList& out) {
  out.clear();
  const unsigned int each = count.Value();
  // Children are made parent by parent. With a count of 3 and 2 parents, up to 6 are made. Once
  // IsFull turns true partway through, the rest, later parents included, get none.
  for (const auto& parent : parents) {
    for (unsigned int i = 0; i < each && !IsFull(); ++i) {
      DS_SafePtr<PtclSysParticle> child(new PtclSysParticle());
      child->parent = parent;
      // Setup runs before Hold, so each child is complete when it is counted and handed out.
      OnParticleCreated(*child);
      out.push_back(child);
      Hold(child);
    }
  }
}

bool QXI_PtclSysPhys_ConstPntGroup::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_ConstPntGroup", 1);
  SaveParam(archive, count);
  return QXI_PtclSysPhys_Points::Save(archive);
}

void QXI_PtclSysPhys_ConstPntGroup::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, count);
  QXI_PtclSysPhys_Points::Load(archive, archive.ReadParentVersion());
}

// ---- track

QXI_PtclSysPhys_Track::QXI_PtclSysPhys_Track() {
  // The default curve is a B-spline made by class name; if that gives no curve, the parameter
  // keeps its default.
  DS_SafePtr<QXI_VGeom2D_Curve> made =
      QXI_VGeom2D_Curve::FromShape(QXI_VGeom2D::CreateByName("QXI_VGeom2D_BSpline"));
  if (made) curve.Set(made);
}

void QXI_PtclSysPhys_Track::OnParticleCreated(PtclSysParticle& particle) {
  // Each child gets its own follower, bound to this physics' curve, motion and timing blocks.
  AttachTransform<PtclTr_FollowCurve>(particle, &curve, &motion, &timing);
}

bool QXI_PtclSysPhys_Track::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_Track", 2);
  if (curve.Value()) {
    curve.Value()->Save(archive);
  } else {
    // With no curve, a default B-spline is written, so Load always finds a shape where it expects
    // one.
    QXI_VGeom2D_BSpline().Save(archive);
  }
  motion.Save(archive);
  timing.Save(archive);
  return QXI_PtclSysPhys_ConstPntGroup::Save(archive);
}

void QXI_PtclSysPhys_Track::Load(DS_IOF_Archive& archive, int version) {
  // The curve takes whatever FromShape gives for the shape read, even an empty one.
  curve.Set(QXI_VGeom2D_Curve::FromShape(QXI_VGeom2D::ReadByClassName(archive)));
  if (version >= 2) {
    motion.Load(archive);
    timing.Load(archive);
  } else {
    // Old blocks stored only the motion form's fields, which the base class's Load reads.
    motion.TrackMotionParams::Load(archive);
  }
  QXI_PtclSysPhys_ConstPntGroup::Load(archive, archive.ReadParentVersion());
}

// ---- perspective track

void QXI_PtclSysPhys_TrackPerspective::OnParticleCreated(PtclSysParticle& particle) {
  // The same blocks are bound as for a track, with a perspective path in place of the curve
  // follower.
  AttachTransform<PtclTr_PerspectivePath>(particle, &curve, &motion, &timing);
}

bool QXI_PtclSysPhys_TrackPerspective::Save(DS_IOF_Archive& archive) {
  // Only a head of its own; every field is the track's.
  archive.WriteBlockHead(L"QXI_PtclSysPhys_TrackPerspective", 1);
  return QXI_PtclSysPhys_Track::Save(archive);
}

void QXI_PtclSysPhys_TrackPerspective::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSysPhys_Track::Load(archive, archive.ReadParentVersion());
}
