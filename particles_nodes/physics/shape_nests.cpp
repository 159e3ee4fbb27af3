/*
 * Point-group physics that drop each new child at a point of the physics' shape picked by two
 * uniform draws. The swarm and flow kinds then hang a motion transform on the child that keeps
 * pointers to this object's shape and parameter block, not copies of them. Each class writes its
 * own tagged block, version 2, before its parent's, and Load reads them in the same order. Version
 * 1 data, which held the shape first and sat directly on the point group, goes through
 * ReadLegacyShape and LoadNestBase.
 */
#include "particles_nodes/physics/shape_nests.h"

#include "core/math/scalar.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/transforms/shape_transforms.h"

// ---- nest

QXI_PtclSysPhys_PntNest::QXI_PtclSysPhys_PntNest() {
  origin = PtclSysOrigin::CreateByName(L"DS_PtclSys_Origin_UI_Rect");
}

void QXI_PtclSysPhys_PntNest::OnParticleCreated(PtclSysParticle& particle) {
  const float u = Random01();
  const float v = Random01();
  D3DXVECTOR3 point;
  const QXI_VGeom2D* figure = shape.Value().Get();
  // Both draws are made even without a figure; when there is none or PointAt fails, the particle
  // keeps the position it was created with.
  if (figure && figure->PointAt(u, v, point, nullptr)) particle.position = point;
}

bool QXI_PtclSysPhys_PntNest::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_PntNest", 2);
  return QXI_PtclSysPhys_ConstPntGroup::Save(archive);
}

void QXI_PtclSysPhys_PntNest::Load(DS_IOF_Archive& archive, int version) {
  if (version < 2) ReadLegacyShape(archive, *this);
  QXI_PtclSysPhys_ConstPntGroup::Load(archive, archive.ReadParentVersion());
}

void QXI_PtclSysPhys_PntNest::LoadNestBase(DS_IOF_Archive& archive, int version) {
  // Version 1 data has no nest block of its own: the point-group block follows directly, and the
  // shape was already read by ReadLegacyShape.
  if (version < 2)
    QXI_PtclSysPhys_ConstPntGroup::Load(archive, archive.ReadParentVersion());
  else
    QXI_PtclSysPhys_PntNest::Load(archive, archive.ReadParentVersion());
}

// ---- swarm

void QXI_PtclSysPhys_Swarm::OnParticleCreated(PtclSysParticle& particle) {
  QXI_PtclSysPhys_PntNest::OnParticleCreated(particle);
  AttachTransform<PtclTr_RandomFly>(particle, &shape, &swarm);
}

bool QXI_PtclSysPhys_Swarm::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_Swarm", 2);
  swarm.Save(archive);
  return QXI_PtclSysPhys_PntNest::Save(archive);
}

void QXI_PtclSysPhys_Swarm::Load(DS_IOF_Archive& archive, int version) {
  if (version < 2) ReadLegacyShape(archive, *this);
  swarm.Load(archive);
  LoadNestBase(archive, version);
}

// ---- flow

void QXI_PtclSysPhys_Flow::OnParticleCreated(PtclSysParticle& particle) {
  QXI_PtclSysPhys_PntNest::OnParticleCreated(particle);
  const float r = Random01();
  const float sway = Random01();
  AttachTransform<PtclTr_Flow>(particle, &shape, &flow, r, sway);
}

bool QXI_PtclSysPhys_Flow::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_Flow", 2);
  flow.Save(archive);
  return QXI_PtclSysPhys_PntNest::Save(archive);
}

void QXI_PtclSysPhys_Flow::Load(DS_IOF_Archive& archive, int version) {
  if (version < 2) ReadLegacyShape(archive, *this);
  flow.Load(archive);
  LoadNestBase(archive, version);
}
