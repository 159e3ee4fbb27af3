/*
 * Motion effects. Gravitation and drag add to the particle's acceleration on each Apply:
 * gravitation by a fixed vector, drag by one against the world velocity. The motion-law effect
 * acts only in InitParticle, and its Apply does nothing. Each Save writes its block head, its
 * parameters and then the base block. Each Load reads the parameters in that same order and passes
 * the base the parent version read from the archive.
 */
#include "particles_nodes/effects/force_effects.h"

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "geometry/paths/curve_sample.h"
#include "particles_nodes/effects/shared_readers.h"

// ---- gravitation

QXI_PtclSysEffect_ForceGravitation::QXI_PtclSysEffect_ForceGravitation()
    : direction(DS_SafePtr<QXI_SmartAngle>::Create(270u)),
      strength(DS_SafePtr<UINTSclaleTo<float>>::Create()) {}

bool QXI_PtclSysEffect_ForceGravitation::Apply(const EffectClock&, PtclSysParticle& particle) {
  const D3DXVECTOR4& unit = direction->UnitX();
  // The angle's unit vector scaled by the strength, so a strength of 0 adds nothing whatever the
  // direction.
  particle.acceleration += D3DXVECTOR3(unit.x, unit.y, unit.z) * strength->ScaledValue();
  return true;
}

bool QXI_PtclSysEffect_ForceGravitation::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_ForceGravitation", 1);
  SaveParam(archive, *direction);
  SaveParam(archive, *strength);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_ForceGravitation::Load(DS_IOF_Archive& archive, int) {
  ReadSharedAngleParam(archive, direction);
  ReadSharedScaledParam(archive, strength);
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- drag

QXI_PtclSysEffect_ForceDrag::QXI_PtclSysEffect_ForceDrag()
    : drag(DS_SafePtr<UINTSclaleTo<float>>::Create(-0.0001f, 0.0f, 0u)) {}

bool QXI_PtclSysEffect_ForceDrag::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  const D3DXVECTOR3 v = particle.GetWorldVelocity();
  // The drag's rate grows with the speed; held stable over the step, so that a large stored
  // value stops the particle instead of flinging it backwards.
  particle.acceleration -= v * StableRate(-drag->ScaledValue() * VectorLength(v), clock.step);
  return true;
}

bool QXI_PtclSysEffect_ForceDrag::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_ForceDrag", 1);
  SaveParam(archive, *drag);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_ForceDrag::Load(DS_IOF_Archive& archive, int) {
  ReadSharedScaledParam(archive, drag);
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- motion law at birth

QXI_PtclSysEffect_MotionLaw::QXI_PtclSysEffect_MotionLaw() : law(new QXI_PtclSysMLaw_Vector()) {}

bool QXI_PtclSysEffect_MotionLaw::InitParticle(PtclSysParticle& particle) {
  // law is null after a Load whose tag is unknown; the null shape leaves the position as it is.
  if (law) law->InitParticle(particle, nullptr);
  return true;
}

bool QXI_PtclSysEffect_MotionLaw::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_MotionLaw", 1);
  if (law) law->Save(archive);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_MotionLaw::Load(DS_IOF_Archive& archive, int) {
  // Replaces the default vector law from the constructor.
  law = DS_SafePtr<QXI_PtclSys_MotionLaw>(
      QXI_IOF_Item::ReadByClassName<QXI_PtclSys_MotionLaw>(archive).release());
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}
