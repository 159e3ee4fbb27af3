/*
 * Implements four continuous emitters: point, circular, sector and rectangle. Each Emit returns at
 * once without a figure. Otherwise it hands EmitFinished a lambda that places one particle, sets
 * its direction, turns it by the parent's rotation where that applies, and attaches motion and
 * over-life transforms. Point, sector and rectangle start forced straight-line motion; circular
 * attaches an orbit and a radial transform about the particle's start position. Load handles older
 * block versions by reading figure values stored in the block itself and by setting defaults for
 * fields those versions lack.
 */
#include "particles_nodes/geometry/emit_shapes.h"

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "particles_nodes/params/block_io.h"
#include "particles_nodes/transforms/emit_transforms.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/orbit_transforms.h"

namespace {

void TurnByParent(D3DXVECTOR3& v, const DS_SafePtr<PtclSysParticle>& parent) {
  // A null parent leaves the vector unchanged. D3DXVec3TransformCoord treats v as a point, so any
  // translation in the parent's rotation matrix applies as well.
  if (parent) D3DXVec3TransformCoord(&v, &v, &parent->rotation);
}

// A free particle's position is in the world, so it turns about the parent's place there,
// not about the world's origin.
void TurnPositionByParent(PtclSysParticle& p, const DS_SafePtr<PtclSysParticle>& parent) {
  if (!parent) return;
  const bool attached = (p.flags & PtclSysParticle::kAttached) != 0;
  // Example: a free particle at (11,0,0) beside a parent at (10,0,0) turns about (10,0,0) and
  // stays one unit from it. An attached particle turns about the origin.
  const D3DXVECTOR3 pivot = attached ? D3DXVECTOR3(0, 0, 0) : parent->GetWorldPosition();
  D3DXVECTOR3 relative = p.position - pivot;
  TurnByParent(relative, parent);
  p.position = pivot + relative;
}

// A unit vector within the sector, 90 degrees pointing up (one draw).
D3DXVECTOR3 DrawSectorDirection(const MediaSector& sector) {
  const float a = static_cast<float>(sector.Value());
  const float w = static_cast<float>(sector.spread.Value());
  D3DXVECTOR3 v;
  // The range runs from a - w/2 to a + w/2; for example, direction 90 with spread 60 gives 60 to
  // 120.
  RandomVectorInAngleRange(&v, 1, a - w / 2, a + w / 2);
  return v;
}

// The three stored values of a sector figure: direction, width and radius.
void ReadOldSectorFigure(DS_IOF_Archive& archive, QXI_CustomFigure& figure) {
  unsigned int direction = 0, width = 0, radius = 0;
  archive->ReadUInt(direction);
  archive->ReadUInt(width);
  archive->ReadUInt(radius);
  figure.SetSectorFigure(direction, width, radius);
}

// Gravity and drag, integrated, from the start direction at `speed`.
void StartForcedMotion(PtclSysParticle& p, float speed, const ForceParams& forces,
                       const SpreadFloatParam& sizeJitter) {
  // The velocity is set before the forces and kinematic transforms are attached, and the forces
  // transform is attached first.
  p.velocity = p.direction * speed;
  AttachTransform<PtclTr_StandardForces>(p, &forces, &sizeJitter);
  AttachTransform<PtclTr_Kinematic>(p);
}

void LoadSector(DS_IOF_Archive& archive, MediaSector& sector) {
  // The value comes first, then the spread, matching SaveSector.
  LoadParam(archive, sector);
  LoadParam(archive, sector.spread);
}

void SaveSector(DS_IOF_Archive& archive, const MediaSector& sector) {
  SaveParam(archive, sector);
  SaveParam(archive, sector.spread);
}

}  // namespace

// ---- point

void QXI_PSGeomEmit_Point::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const QXI_VFigure* figure = Figure.Value().Get();
  if (!figure) return;
  // The factor is computed once per Emit from the flag and multiplied into each particle's
  // direction.
  const float invert = SwitchSign(InvertDirection.Value());
  EmitFinished(dt, parent, out, [&](PtclSysParticle& p) {
    figure->EmitPoint(p.position, p.direction, RandomYaw.Value() != 0);
    p.direction *= invert;
    // Both the position and the direction turn with the parent here; the sector emitter turns only
    // the direction.
    TurnPositionByParent(p, parent);
    TurnByParent(p.direction, parent);
    // DrawSpeed is drawn per particle, after the figure's point and direction.
    StartForcedMotion(p, DrawSpeed(), Forces, SizeJitter);
    AttachOverLifeFactors(p, parent);
  });
}

bool QXI_PSGeomEmit_Point::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Point", 3);
  archive->WriteInt(RandomYaw.Value());
  Forces.Save(archive);
  archive->WriteInt(InvertDirection.Value());
  return QXI_PSGeometry_Emitter::Save(archive);
}

void QXI_PSGeomEmit_Point::Load(DS_IOF_Archive& archive, int version) {
  // Blocks before version 2 carry the sector figure's three values first.
  if (version < 2) ReadOldSectorFigure(archive, Figure);
  LoadDirect(archive, RandomYaw);
  Forces.Load(archive);
  // It is reset before the conditional read, so blocks before version 3 leave it at 0 instead of a
  // previous value.
  InvertDirection.Value() = 0;
  if (version >= 3) LoadDirect(archive, InvertDirection);
  QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
}

// ---- circular

void QXI_PSGeomEmit_Circular::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const QXI_VFigure* figure = Figure.Value().Get();
  if (!figure) return;
  EmitFinished(dt, parent, out, [&](PtclSysParticle& p) {
    // These three draws come before the figure's draw, in this order.
    const float seed = Random01();
    const float sign = RandomSign();
    const float radialSeed = Random01();
    // The centre is the position the particle held before RandomPoint moved it and before the
    // parent turn. The orbit and the radial transform both use it.
    const D3DXVECTOR3 centre = p.position;
    figure->RandomPoint(p.position);
    TurnPositionByParent(p, parent);
    // The orbit keeps pointers to Speed and OrbitMode, so those members must outlive the
    // particle's transform.
    PtclTr_Circular* orbit = new PtclTr_Circular(seed, sign, centre, &Speed, &OrbitMode);
    p.AddTransform(DS_SafePtr<QXI_PtclTransform>(orbit));
    // At dt 0 the orbit leaves the position and gives the start velocity.
    orbit->Apply(0, p);
    p.direction = NormaliseOrZero(p.velocity);
    AttachTransform<PtclTr_Radial>(p, radialSeed, centre, &RadialSpeed, &RadialMode);
    AttachOverLifeFactors(p, parent);
  });
}

bool QXI_PSGeomEmit_Circular::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Circular", 2);
  archive->WriteInt(OrbitMode.Value());
  RadialSpeed.Save(archive);
  archive->WriteInt(RadialMode.Value());
  return QXI_PSGeometry_Emitter::Save(archive);
}

void QXI_PSGeomEmit_Circular::Load(DS_IOF_Archive& archive, int version) {
  LoadDirect(archive, OrbitMode);
  if (version >= 2) {
    RadialSpeed.Load(archive);
    LoadDirect(archive, RadialMode);
  } else {
    // Version-1 blocks have no radial data, so the radial speed and mode become 0.
    RadialSpeed.Set(0);
    RadialMode.Value() = 0;
  }
  QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
}

// ---- sector

void QXI_PSGeomEmit_Sector::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const QXI_VFigure* figure = Figure.Value().Get();
  if (!figure) return;
  EmitFinished(dt, parent, out, [&](PtclSysParticle& p) {
    // Only the direction turns with the parent. The speed is drawn before the point on the figure.
    p.direction = DrawSectorDirection(Sector);
    TurnByParent(p.direction, parent);
    const float speed = DrawSpeed();
    figure->RandomPoint(p.position);
    StartForcedMotion(p, speed, Forces, SizeJitter);
    AttachOverLifeFactors(p, parent);
  });
}

bool QXI_PSGeomEmit_Sector::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Sector", 2);
  SaveSector(archive, Sector);
  Forces.Save(archive);
  return QXI_PSGeometry_Emitter::Save(archive);
}

void QXI_PSGeomEmit_Sector::Load(DS_IOF_Archive& archive, int version) {
  if (version < 2) ReadOldSectorFigure(archive, Figure);
  LoadSector(archive, Sector);
  Forces.Load(archive);
  QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
}

// ---- rectangle

void QXI_PSGeomEmit_Rect::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const QXI_VFigure* figure = Figure.Value().Get();
  if (!figure) return;
  // The angle and spread are read once per Emit and shared by every particle it makes.
  const float a = static_cast<float>(Sector.Value());
  const float w = static_cast<float>(Sector.spread.Value());
  EmitFinished(dt, parent, out, [&](PtclSysParticle& p) {
    if (EdgeMode.Value() != 0) {
      figure->EmitPoint(p.position, p.direction, false);
      // u ranges from -w toward w. Example: a = 90, w = 40 and u = 20 turn the figure's direction
      // by 90 - 360 + 10 = -260 degrees about Z.
      const float u = Random01() * 2 * w - w;
      D3DXMATRIX turn;
      D3DXMatrixRotationZ(&turn, (a - 360 + u / 2) * kRadiansPerDegree);
      D3DXVec3TransformCoord(&p.direction, &p.direction, &turn);
    } else {
      // Without edge mode this works like the sector emitter: a random point on the figure and a
      // sector direction.
      figure->RandomPoint(p.position);
      p.direction = DrawSectorDirection(Sector);
    }
    TurnByParent(p.direction, parent);
    StartForcedMotion(p, DrawSpeed(), Forces, SizeJitter);
    AttachOverLifeFactors(p, parent);
  });
}

bool QXI_PSGeomEmit_Rect::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Rect", 3);
  SaveSector(archive, Sector);
  Forces.Save(archive);
  archive->WriteInt(EdgeMode.Value());
  return QXI_PSGeometry_Emitter::Save(archive);
}

void QXI_PSGeomEmit_Rect::Load(DS_IOF_Archive& archive, int version) {
  // Version-1 blocks hold a width and a height, which become a rectangle figure.
  if (version < 2) {
    unsigned int width = 0, height = 0;
    archive->ReadUInt(width);
    archive->ReadUInt(height);
    Figure.SetRectFigure(width, height);
  }
  LoadSector(archive, Sector);
  Forces.Load(archive);
  // It is reset before the conditional read, so blocks before version 3 get interior emission.
  EdgeMode.Value() = 0;
  if (version >= 3) LoadDirect(archive, EdgeMode);
  QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
}
