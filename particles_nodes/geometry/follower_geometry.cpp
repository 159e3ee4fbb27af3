/*
 * Emits the particles that stay with their parent. Swarm scatters up to Count particles with a
 * Brownian transform in a Width by Height box about each one's start. Point gives one particle the
 * age, over-life and vector inheritance transforms. Both mark their particles attached and dying
 * with the parent, and stop once the geometry is full. Trace keeps a trail per frame: it moves its
 * newest point until that point is kSegmentLength from the one before, then holds a new point.
 */
#include "particles_nodes/geometry/follower_geometry.h"

#include <algorithm>

#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "particles_nodes/transforms/emit_transforms.h"
#include "particles_nodes/transforms/life_transforms.h"

// ---- swarm

void QXI_PSGeometry_Swarm::EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) {
  const float w = static_cast<float>(Width.Value());
  const float h = static_cast<float>(Height.Value());
  // IsFull is checked per particle, so a nearly full geometry gets fewer than Count.
  for (unsigned int i = 0; i < Count.Value() && !IsFull(); ++i) {
    DS_SafePtr<PtclSysParticle> particle = CreateParticle(parent);
    // A Width of 40 gives an x offset from -20 to 20 about the start.
    particle->position.x += Random01() * w - w / 2;
    particle->position.y += Random01() * h - h / 2;
    AttachTransform<PtclTr_Brownian>(*particle, this);
    particle->flags |= PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent;
    out.push_back(std::move(particle));
  }
}

bool QXI_PSGeometry_Swarm::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeometry_Swarm", 1);
  archive->WriteUInt(Count.Value());
  SaveParam(archive, WanderSpeed);
  SaveParam(archive, ChangeRate);
  SaveParam(archive, TurnTime);
  archive->WriteUInt(Width.Value());
  archive->WriteUInt(Height.Value());
  return QXI_PtclSys_Geometry::Save(archive);
}

void QXI_PSGeometry_Swarm::Load(DS_IOF_Archive& archive, int) {
  archive->ReadUInt(Count.Value());
  LoadParam(archive, WanderSpeed);
  LoadParam(archive, ChangeRate);
  LoadParam(archive, TurnTime);
  archive->ReadUInt(Width.Value());
  archive->ReadUInt(Height.Value());
  QXI_PtclSys_Geometry::Load(archive, archive.ReadParentVersion());
}

// ---- point

void QXI_PSGeometry_Point::EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) {
  if (IsFull()) return;
  DS_SafePtr<PtclSysParticle> particle = CreateParticle(parent);
  // Age is inherited only when there is a parent.
  if (parent) AttachTransform<PtclTr_InheritAge>(*particle);
  AttachTransform<PtclTr_AgeTransform>(*particle, 1, &SizeOverLife);
  AttachTransform<PtclTr_AgeTransform>(*particle, 2, &AlphaOverLife);
  AttachTransform<PtclTr_InheritVectorPrm>(*particle, 3);
  particle->flags |= PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent;
  out.push_back(std::move(particle));
}

bool QXI_PSGeometry_Point::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeometry_Point", 1);
  return QXI_PtclSys_Geometry::Save(archive);
}

void QXI_PSGeometry_Point::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSys_Geometry::Load(archive, archive.ReadParentVersion());
}

// ---- trace

void QXI_PSGeometry_Trace::Emit(float, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  if (!parent) return;
  const D3DXVECTOR3 at = parent->GetWorldPosition();
  const D3DXVECTOR3 heading = NormaliseOrZero(parent->velocity);
  float segment = 0;
  // The newest point is the one that moves, so the distance is measured from the point before it;
  // until two points exist, each frame lays a new one with segment 0.
  if (Particles.size() >= 2) {
    const D3DXVECTOR3 fromPrevious = at - Particles[Particles.size() - 2]->position;
    segment = D3DXVec3Length(&fromPrevious);
    // Under the segment length the newest point just follows the parent and the frame ends. At 10
    // or more, say from (0,0) to (6,8), it stays where it was and a new point is laid at the
    // parent with segment 10.
    if (segment < kSegmentLength) {
      PtclSysParticle& newest = *Particles.back();
      newest.position = at;
      newest.direction = heading;
      newest.texCell[0] = segment;
      return;
    }
  }
  // When full, no point is laid and the newest was not moved this frame either.
  if (IsFull()) return;
  DS_SafePtr<PtclSysParticle> point(new PtclSysParticle());
  AttachTransform<PtclTr_MaxAge>(*point, 2.0f);
  point->position = at;
  point->direction = heading;
  point->texCell[0] = segment;
  // Trace holds its point itself before handing it to the caller.
  Hold(point);
  out.push_back(std::move(point));
}

bool QXI_PSGeometry_Trace::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeometry_Trace", 1);
  return QXI_PtclSys_Geometry::Save(archive);
}

void QXI_PSGeometry_Trace::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSys_Geometry::Load(archive, archive.ReadParentVersion());
}
