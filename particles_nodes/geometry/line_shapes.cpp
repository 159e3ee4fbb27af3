/*
 * Emits the particles of the path shapes. The line builds its batch itself instead of calling
 * EmitBatch, so its particles get no lifetime transform and no start offset. Each gets its own
 * path tracker at the emitter's speed and a zero-length update to place it, and then all are held.
 * The path shape uses EmitFinished and puts each particle at a random distance along the path. It
 * turns a drawn direction by the tangent there unless AbsoluteDirection is set, and gives the
 * particle a kinematic velocity.
 */
#include "particles_nodes/geometry/line_shapes.h"

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "particles_nodes/params/block_io.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/path_transforms.h"

// ---- line

QXI_PSGeomEmit_Line::QXI_PSGeomEmit_Line() { Path.perSegment = 30; }

void QXI_PSGeomEmit_Line::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const size_t first = out.size();
  const int64_t n = DueCount(dt, parent);
  const bool attached = Attached.Value() != 0;
  for (int64_t i = 0; i < n; ++i) {
    DS_SafePtr<PtclSysParticle> particle(new PtclSysParticle());
    particle->parent = parent;
    // Here attached particles also die with the parent, where EmitBatch sets only the attached
    // flag.
    if (attached) particle->flags |= PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent;
    QXI_PtclSys_Geometry::SetupParticle(*particle);
    out.push_back(std::move(particle));
  }
  for (size_t i = first; i < out.size(); ++i) {
    PtclSysParticle& p = *out[i];
    AttachTransform<PtclTr_PathTracker>(p, Path.CreateTracker(), &Speed, Random01());
    // Puts the particle at the path's start.
    p.Update(0);
  }
  HoldFrom(out, first);
}

bool QXI_PSGeomEmit_Line::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Line", 2);
  return QXI_PSGeometry_Line::Save(archive);
}

void QXI_PSGeomEmit_Line::Load(DS_IOF_Archive& archive, int version) {
  // Version 1 has no line block head between this block and the path.
  if (version == 1) {
    Path.Load(archive);
    QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
  } else {
    QXI_PSGeometry_Line::Load(archive, archive.ReadParentVersion());
  }
}

// ---- path

void QXI_PSGeomEmit_Path::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const float length = Path.GetLength();
  const float a = static_cast<float>(Direction.Value());
  const float w = static_cast<float>(Spread.Value());
  const D3DXVECTOR3 unitX(1, 0, 0);
  // The batch's start position gives way to the point on the path.
  EmitFinished(dt, parent, out, [&](PtclSysParticle& p) {
    D3DXVECTOR3 tangent;
    // A uniform distance along the whole length, so longer stretches of the path get
    // proportionally more particles.
    Path.PointAtDistance(Random01() * length, 0, p.position, &tangent);
    D3DXVECTOR3 v;
    // Direction 90 with Spread 30 draws angles from 75 to 105 degrees.
    RandomVectorInAngleRange(&v, 1, a - w / 2, a + w / 2);
    if (AbsoluteDirection.Value() == 0) {
      D3DXMATRIX turn;
      MatrixRotationZBetweenUnitDirections(&turn, v, unitX);
      const D3DXVECTOR3 along = NormaliseOrUnitX(tangent);
      D3DXVec3TransformCoord(&p.direction, &along, &turn);
    } else {
      p.direction = v;
    }
    // One DrawSpeed draw per particle sets its speed along the chosen direction.
    p.velocity = p.direction * DrawSpeed();
    AttachTransform<PtclTr_Kinematic>(p);
    p.Update(0);
  });
}

bool QXI_PSGeomEmit_Path::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Path", 1);
  archive->WriteInt(AbsoluteDirection.Value());
  SaveParam(archive, Direction);
  archive->WriteUInt(Spread.Value());
  return QXI_PSGeometry_Line::Save(archive);
}

void QXI_PSGeomEmit_Path::Load(DS_IOF_Archive& archive, int) {
  // Read in the order Save writes: the flag, the direction, the spread, then the line block.
  LoadDirect(archive, AbsoluteDirection);
  LoadParam(archive, Direction);
  archive->ReadUInt(Spread.Value());
  QXI_PSGeometry_Line::Load(archive, archive.ReadParentVersion());
}
