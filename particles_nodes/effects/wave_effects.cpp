/*
 * Implements the time-driven effects. TimeFunc holds shared parameter blocks and computes Wave
 * from the clock. The four subclasses turn wave times Amplitude into a displacement, a stretch
 * matrix, a scaled particle float or a Z rotation. The copy constructor shares every parameter
 * pointer with the original but draws a fresh randomPhase, so each per-particle copy is offset on
 * its own. Save writes each class's block head and data before its parent's, and Load mirrors that
 * order.
 */
#include "particles_nodes/effects/wave_effects.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/noise.h"
#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_nodes/effects/shared_readers.h"

// ---- wave base

QXI_PtclSysEffect_TimeFunc::QXI_PtclSysEffect_TimeFunc()
    : value(DS_SafePtr<SpreadFloatParam>::Create()),
      wave(DS_SafePtr<ModeScaledParams>::Create()),
      useRandomPhase(DS_SafePtr<MediaParamTB<int>>::Create()),
      phase(DS_SafePtr<UINTSclaleTo<float>>::Create(0.06283186f, 0.0f, 0u)),
      randomPhase(RandomInRange(0, kTwoPi)) {}

QXI_PtclSysEffect_TimeFunc::QXI_PtclSysEffect_TimeFunc(const QXI_PtclSysEffect_TimeFunc& other)
    : QXI_ParticlSystem_Effect(other),
      value(other.value),
      wave(other.wave),
      useRandomPhase(other.useRandomPhase),
      phase(other.phase),
      randomPhase(RandomInRange(0, kTwoPi)) {}

float QXI_PtclSysEffect_TimeFunc::Wave(const EffectClock& clock) const {
  // A nonzero flag picks the copy's own phase, drawn with RandomInRange(0, kTwoPi) when it was
  // built. Otherwise the shared phase parameter is used.
  const float p = useRandomPhase->Value() != 0 ? randomPhase : phase->ScaledValue();
  // Example: a scaled frequency of 2 at elapsed 0.5 with phase 0 gives x = 1, so the cosine branch
  // returns about 0.54.
  const float x = wave->frequency.ScaledValue() * clock.elapsed + p;
  // Mode 1 takes OctaveValueNoise1D with the arguments shown. Any other mode value falls back to
  // the cosine.
  if (wave->mode.Value() == 1) return static_cast<float>(OctaveValueNoise1D(2, x, 2.0, 0.5));
  return std::cos(x);
}

bool QXI_PtclSysEffect_TimeFunc::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_TimeFunc", 2);
  value->Save(archive);
  wave->Save(archive);
  archive->WriteInt(useRandomPhase->Value());
  SaveParam(archive, *phase);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEffect_TimeFunc::Load(DS_IOF_Archive& archive, int version) {
  ReadSharedSpreadParam(archive, value);
  ReadSharedModeScaledParams(archive, wave);
  // Version-1 blocks hold no flag or phase, so the values set by the constructor stay in place.
  if (version >= 2) {
    ReadSharedIntParam(archive, useRandomPhase);
    ReadSharedScaledParam(archive, phase);
  }
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- vibration

QXI_PtclSysEffect_Vibration::QXI_PtclSysEffect_Vibration()
    : direction(DS_SafePtr<QXI_SmartAngle>::Create(90u)) {
  wave->amplitude.SetScale(1.0f);
}

bool QXI_PtclSysEffect_Vibration::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  // For example, a wave of 0.5 with an amplitude of 2 moves the offset by one unit along the
  // direction.
  const float k = Wave(clock) * Amplitude();
  // UnitX is a four-component vector; only x, y and z are added to the displacement.
  const D3DXVECTOR4& unit = direction->UnitX();
  particle.displacement += D3DXVECTOR3(unit.x, unit.y, unit.z) * k;
  return true;
}

bool QXI_PtclSysEffect_Vibration::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_Vibration", 1);
  SaveParam(archive, *direction);
  return QXI_PtclSysEffect_TimeFunc::Save(archive);
}

void QXI_PtclSysEffect_Vibration::Load(DS_IOF_Archive& archive, int) {
  ReadSharedAngleParam(archive, direction);
  QXI_PtclSysEffect_TimeFunc::Load(archive, archive.ReadParentVersion());
}

// ---- deformation

QXI_PtclSysEffect_Deformation::QXI_PtclSysEffect_Deformation() { wave->amplitude.SetScale(0.01f); }

bool QXI_PtclSysEffect_Deformation::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  D3DXMATRIX stretch;
  // Example: with a scaled amplitude of 0.5, a wave of 1 gives an x scale of 1.5 and a wave of -1
  // gives 0.5.
  D3DXMatrixScaling(&stretch, 1 + Wave(clock) * Amplitude(), 1, 1);
  // The transposed direction turns the particle into the direction's frame, the x scaling
  // stretches it there, and the rotation turns it back. The result stretches along the direction
  // instead of the local x axis, and the product is appended on the right of localMatrix.
  particle.localMatrix = particle.localMatrix * (direction->Transposed() * stretch * direction->Rotation());
  return true;
}

bool QXI_PtclSysEffect_Deformation::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_Deformation", 1);
  return QXI_PtclSysEffect_Vibration::Save(archive);
}

void QXI_PtclSysEffect_Deformation::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSysEffect_Vibration::Load(archive, archive.ReadParentVersion());
}

// ---- pulsation

QXI_PtclSysEffect_Pulsation::QXI_PtclSysEffect_Pulsation() { wave->extra.Set(100); }

bool QXI_PtclSysEffect_Pulsation::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  if (index < 0 || index >= PtclSysParticle::kValueCount) return true;
  // f runs from 0 at wave -1 to the amplitude at wave 1. Example: amplitude 0.4 and wave 0 give f
  // = 0.2, so the value becomes 0.8 times itself.
  const float f = (Wave(clock) + 1) * Amplitude() * 0.5f;
  particle.Value(index) = (1 - f) * particle.Value(index);
  return true;
}

bool QXI_PtclSysEffect_Pulsation::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_Pulsation", 1);
  // The index is written before the TimeFunc block, and Load reads it back in the same place.
  archive->WriteInt(index);
  return QXI_PtclSysEffect_TimeFunc::Save(archive);
}

void QXI_PtclSysEffect_Pulsation::Load(DS_IOF_Archive& archive, int) {
  archive->ReadInt(index);
  QXI_PtclSysEffect_TimeFunc::Load(archive, archive.ReadParentVersion());
}

// ---- swinging

QXI_PtclSysEffect_Swinging::QXI_PtclSysEffect_Swinging() { wave->amplitude.SetScale(1.8f); }

bool QXI_PtclSysEffect_Swinging::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  D3DXMATRIX m;
  // The swing in degrees is converted to radians by multiplying by 2 pi / 360; for example, 45
  // degrees becomes pi / 4.
  D3DXMatrixRotationZ(&m, Wave(clock) * Amplitude() * 2 * kPi / 360);
  // The swing is composed into the particle's existing rotation, with that rotation as the first
  // operand.
  MatrixMultiplyPlain(&particle.rotation, particle.rotation, m);
  return true;
}

bool QXI_PtclSysEffect_Swinging::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEffect_Swinging", 1);
  return QXI_PtclSysEffect_TimeFunc::Save(archive);
}

void QXI_PtclSysEffect_Swinging::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSysEffect_TimeFunc::Load(archive, archive.ReadParentVersion());
}
