/*
 * Implements the physics base's archive block and its origin swap, plus the point set's update,
 * refresh and depth sort. The base block stores the origin's class name and, from version 3, a
 * flag followed by the shape. Derived kinds write their own head and then call down to this block,
 * so a load also runs from derived to base. The point set keeps its particles in one vector, which
 * Update, Refresh and SortByDepth each change in place.
 */
#include "particles_nodes/physics/physics.h"

#include <algorithm>
#include <utility>

#include "particles_nodes/particle_walk.h"

DS_SafePtr<PtclSysOrigin> PtclSysOrigin::CreateByName(const qxi_string& name) {
  std::unique_ptr<PtclSysOrigin> made = CreateFamilyByName<PtclSysOrigin>(name);
  // Ownership passes from the unique_ptr into the safe pointer; an unregistered name gives an
  // empty holder.
  return made ? DS_SafePtr<PtclSysOrigin>(made.release()) : DS_SafePtr<PtclSysOrigin>();
}

// ---- physics base

bool QXI_PtclSys_Physics::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSys_Physics", 3);
  archive->WriteWString(origin ? origin->GetName() : qxi_string());
  const QXI_VGeom2D* current = shape.Value().Get();
  // The flag lets Load tell a missing shape from one that was written, before it tries to read a
  // class name.
  archive->WriteLong(current ? 1 : 0);
  if (current) shape.Value()->Save(archive);
  return true;
}

void QXI_PtclSys_Physics::Load(DS_IOF_Archive& archive, int version) {
  if (version >= 2) {
    qxi_string name;
    archive->ReadWString(name);
    // If the archive ended during the read, the name is not used and the origin stays as it was.
    if (!archive->Ended()) origin = PtclSysOrigin::CreateByName(name);
  }
  if (version >= 3) {
    long flag = 0;
    archive->ReadLong(flag);
    // A shape is read only when one was written and data remains; a failed read keeps the current
    // shape.
    if (flag != 0 && !archive->Ended()) {
      std::unique_ptr<QXI_VGeom2D> read = QXI_VGeom2D::ReadByClassName(archive);
      if (read) shape.SetNew(read.release());
    }
  }
}

bool QXI_PtclSys_Physics::SetOrigin(DS_SafePtr<PtclSysOrigin> newOrigin) {
  if (!newOrigin) return false;
  // The new shape is made before anything changes, so a failure keeps both the origin and the
  // shape.
  std::unique_ptr<QXI_VGeom2D> made = newOrigin->MakeShape(shape.Value().Get());
  if (!made) return false;
  origin = newOrigin;
  shape.SetNew(made.release());
  return true;
}

// ---- point set

bool QXI_PtclSysPhys_Points::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_Points", 1);
  return QXI_PtclSys_Physics::Save(archive);
}

void QXI_PtclSysPhys_Points::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSys_Physics::Load(archive, archive.ReadParentVersion());
}

void QXI_PtclSysPhys_Points::Update(const ParticleList&, float dt, ParticleList& out) {
  // A point set spawns nothing, so `out` stays empty, and the node's list is not used.
  out.clear();
  UpdateParticleList(particles, dt);
}

void QXI_PtclSysPhys_Points::Refresh(ParticleList& out) {
  out.clear();
  for (const auto& particle : particles) particle->ResetTransforms();
}

void QXI_PtclSysPhys_Points::SortByDepth() {
  // A world position walks the parent chain: each key is taken once, not at every
  // comparison.
  depthOrder_.clear();
  for (const auto& particle : particles) depthOrder_.push_back({particle->GetWorldPosition().z, particle});
  std::sort(depthOrder_.begin(), depthOrder_.end(),
            [](const DepthKey& a, const DepthKey& b) { return a.first > b.first; });
  // The pairs hold the same particles, so writing them back keeps the vector's size.
  for (size_t i = 0; i < particles.size(); ++i) particles[i] = depthOrder_[i].second;
  // Clearing keeps the capacity for the next sort and lets go of the extra references to the
  // particles.
  depthOrder_.clear();
}
