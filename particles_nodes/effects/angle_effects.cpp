/*
 * Turning effects. Each Apply builds a z-rotation or mirror matrix and passes it to TurnBy, which
 * multiplies the particle's rotation by it on the right. The angle family's Apply chooses t (the
 * clock's elapsed seconds or the life fraction) and asks the subclass's GetRotationMatrix for the
 * matrix; the spiner passes the particle's age instead. Save writes the class's block head and its
 * own parameters, then its base's block. Load reads the same parameters in the same order, then
 * hands the base the version read from the parent block head, so Save and Load must change
 * together.
 */
#include "particles_nodes/effects/angle_effects.h"

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "particles_nodes/effects/shared_readers.h"

namespace {

// -1 for direction 1, the copy's own sign for 2, else +1.
float DirectionFactor(const RandomSignMode& direction) {
  // Example: a spin of 90 degrees per unit becomes -90 under mode 1; under mode 2 it takes the
  // sign this copy holds.
  const int mode = direction.mode->Value();
  if (mode == 1) return -1;
  if (mode == 2) return direction.sign;
  return 1;
}

// base - spread + 2 x spread x r, in radians.
float SpreadAngle(const RandomAnglePair& angle) {
  const float base = angle.param->base.ScaledValue();
  const float spread = angle.param->spread.ScaledValue();
  // Example: base 0.5, spread 0.2 and spreadPosition 0.25 give 0.5 - 0.2 + 0.4 x 0.25 = 0.4
  // radians; positions 0 and 1 give the range's ends, 0.3 and 0.7.
  return base - spread + 2 * spread * angle.spreadPosition;
}

// Written out, not the platform's call: every spinning particle turns each frame.
void TurnBy(PtclSysParticle& particle, const D3DXMATRIX& m) {
  // The particle's rotation is both the left operand and the result, so this matrix lands after
  // every turn already applied this frame, and effects compose in list order.
  MatrixMultiplyPlain(&particle.rotation, particle.rotation, m);
}

}  // namespace

// ---- rotation

bool QXI_PtclSysEffect_Rotation::Apply(const EffectClock&, PtclSysParticle& particle) {
  // No time enters here, so a copy turns by the same angle every frame.
  D3DXMATRIX m;
  TurnBy(particle, *D3DXMatrixRotationZ(&m, SpreadAngle(angle)));
  return true;
}

// Block order: own head, the angle, then the effect base's block; Load at the next method must
// read the angle before the base.
bool QXI_PtclSysEffect_Rotation::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_Rotation", 1);
  angle.Save(archive);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_Rotation::Load(DS_IOF_Archive& archive, int) {
  // The passed version goes unread; the base is given the version from its own block head.
  ReadSharedAngleSpreadParam(archive, angle.param);
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- angle family

bool QXI_PtclSysEffect_Angle::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  D3DXMATRIX m;
  // Example: a spin of 360 makes one turn over the life when t is the life fraction (0 to 1), but
  // 360 degrees per second of capped clock when useEffectClock is set.
  GetRotationMatrix(m, useEffectClock ? clock.elapsed : particle.lifeFraction);
  TurnBy(particle, m);
  return true;
}

bool QXI_PtclSysEffect_Angle::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_Angle", 1);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_Angle::Load(DS_IOF_Archive& archive, int) {
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// t is ignored: the same spread angle comes back at any time.
void QXI_PtclSysEffect_AngleBase::GetRotationMatrix(D3DXMATRIX& out, float) const {
  D3DXMatrixRotationZ(&out, SpreadAngle(angle));
}

bool QXI_PtclSysEffect_AngleBase::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_AngleBase", 1);
  angle.Save(archive);
  return QXI_PtclSysEffect_Angle::Save(archive);
}

void QXI_PtclSysEffect_AngleBase::Load(DS_IOF_Archive& archive, int) {
  ReadSharedAngleSpreadParam(archive, angle.param);
  QXI_PtclSysEffect_Angle::Load(archive, archive.ReadParentVersion());
}

// ---- spin

QXI_PtclSysEffect_Spin::QXI_PtclSysEffect_Spin() { speed.param->base.SetScale(1.0f); }

void QXI_PtclSysEffect_Spin::GetRotationMatrix(D3DXMATRIX& out, float t) const {
  // Example: speed 90 at t 0.5 under direction mode 1 gives 90 x 0.5 x -1 = -45 degrees, then
  // converted to radians.
  D3DXMatrixRotationZ(&out, speed.Value() * t * DirectionFactor(direction) * kRadiansPerDegree);
}

bool QXI_PtclSysEffect_Spin::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_Spin", 1);
  // Speed before direction, the order Load reads them back.
  speed.Save(archive);
  direction.Save(archive);
  return QXI_PtclSysEffect_Angle::Save(archive);
}

void QXI_PtclSysEffect_Spin::Load(DS_IOF_Archive& archive, int) {
  ReadSharedSpreadParam(archive, speed.param);
  ReadSharedModeParam(archive, direction.mode);
  QXI_PtclSysEffect_Angle::Load(archive, archive.ReadParentVersion());
}

bool QXI_PtclSysEffect_Spiner::Apply(const EffectClock&, PtclSysParticle& particle) {
  D3DXMATRIX m;
  // Age replaces the clock choice of the angle family. Having no Save of its own, this class
  // writes a spin block.
  GetRotationMatrix(m, particle.age);
  TurnBy(particle, m);
  return true;
}

// ---- graph of the life

QXI_PtclSysEffect_AngleDyn::QXI_PtclSysEffect_AngleDyn() : graph(DS_SafePtr<QXI_CustomGraph>::Create()) {}

void QXI_PtclSysEffect_AngleDyn::GetRotationMatrix(D3DXMATRIX& out, float t) const {
  const QXI_VGraph* g = graph->Value().Get();
  // With no graph, the identity matrix leaves the rotation untouched.
  if (!g) {
    D3DXMatrixIdentity(&out);
    return;
  }
  int cursor = 1;
  // The graph value counts whole turns: a value of 0.25 at t gives 90 degrees, negated under
  // direction mode 1.
  D3DXMatrixRotationZ(&out, g->Evaluate(t, cursor) * 360 * DirectionFactor(direction) * kRadiansPerDegree);
}

bool QXI_PtclSysEffect_AngleDyn::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_AngleDyn", 1);
  // The graph before the direction, the order Load reads them.
  graph->Save(archive);
  direction.Save(archive);
  return QXI_PtclSysEffect_Angle::Save(archive);
}

void QXI_PtclSysEffect_AngleDyn::Load(DS_IOF_Archive& archive, int) {
  // Replaces the graph the constructor made; an unknown tag leaves it empty.
  ReadEffectGraph(archive, *graph);
  ReadSharedModeParam(archive, direction.mode);
  QXI_PtclSysEffect_Angle::Load(archive, archive.ReadParentVersion());
}

// ---- orientation

QXI_OrientationInMotion::QXI_OrientationInMotion() : mode(DS_SafePtr<MediaParamT<int>>::Create()) {}

bool QXI_OrientationInMotion::Apply(const EffectClock&, PtclSysParticle& particle) {
  // The world velocity decides the turn, so it is read fresh each frame.
  const D3DXVECTOR3 v = particle.GetWorldVelocity();
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  // Any mode other than 1, 2 or 3 keeps the identity, and the particle is left as it is.
  switch (mode->Value()) {
    case 1:
      MatrixRotationZBetweenDirections(&m, v, D3DXVECTOR3(1, 0, 0));
      break;
    case 2:
      // A -1 in the first diagonal entry mirrors the x axis only while the velocity points to
      // negative x.
      m._11 = v.x < 0 ? -1.0f : 1.0f;
      break;
    case 3:
      // Mirrors the y axis while the velocity's y is positive.
      m._22 = v.y > 0 ? -1.0f : 1.0f;
      break;
    default:
      break;
  }
  TurnBy(particle, m);
  return true;
}

bool QXI_OrientationInMotion::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_OrientationInMotion", 1);
  // Written as a plain int; Load reads it back through the shared mode reader.
  archive->WriteInt(mode->Value());
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_OrientationInMotion::Load(DS_IOF_Archive& archive, int) {
  ReadSharedModeParam(archive, mode);
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- align to the source figure

bool QXI_PtclSysEffect_AlignToSource::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  // The source is read through its parameter each frame, so a figure replaced while particles live
  // is picked up at once.
  const QXI_VGeom2D* source = clock.source ? clock.source->Value().Get() : nullptr;
  if (!source) return true;
  // The normal is taken at the particle's world position and normalised, since the rotation call
  // below expects unit directions.
  const D3DXVECTOR3 a = NormaliseOrUnitX(source->NormalAt(particle.GetWorldPosition()));
  D3DXMATRIX m;
  MatrixRotationZBetweenUnitDirections(&m, a, D3DXVECTOR3(1, 0, 0));
  TurnBy(particle, m);
  return true;
}

bool QXI_PtclSysEffect_AlignToSource::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_AlignToSource", 1);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_AlignToSource::Load(DS_IOF_Archive& archive, int) {
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}
