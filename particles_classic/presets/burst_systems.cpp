/*
 * Emits particles that leave a point, or a disc around it, at one speed and die after covering
 * range. EmitCount creates each batch, sets every particle up through the virtual InitParticle and
 * inserts the batch. Presets override InitParticle to add wind or acceleration. The burst measures
 * a one-shot count against emittedCount, and the fountain emits at a steady rate. Each Save writes
 * its own tag and fields and then its base's block, Load reads them back in that order, and
 * version checks fill in what older layouts lacked.
 */
#include "particles_classic/presets/burst_systems.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "particles_classic/presets/preset_frame.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"
#include "player/render/scene_context.h"

namespace {

// The y component is mirrored: stored directions point up the screen.
D3DXVECTOR3 ScreenDirection(const MediaDirection& direction, float length) {
  const D3DXVECTOR4& u = direction.UnitX();
  // For example, unit (0,1,0) at length 5 gives (0,-5,0).
  return D3DXVECTOR3(u.x * length, -u.y * length, u.z * length);
}

}  // namespace

// ---- burst -----------------------------------------------------------------------------

QXI_BurstPtclSys::QXI_BurstPtclSys() = default;

QXI_BurstPtclSys::QXI_BurstPtclSys(const QXI_BurstPtclSys& other)
    : QXI_ParticleSystemCtrl(other),
      count(other.count),
      speed(other.speed),
      range(other.range),
      tilted(other.tilted),
      direction(other.direction),
      spread(other.spread),
      sourceShape(other.sourceShape),
      radius(other.radius),
      emittedCount(other.emittedCount) {
  emitter.point.Value() = other.emitter.point.Value();
}

bool QXI_BurstPtclSys::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_BurstPtclSys", kVersion);
  // This order must match LoadCoreFields and then Load. Version 4 writes no gravity pair, so shape
  // and radius follow spread directly.
  const D3DXVECTOR3& c = emitter.point.Value();
  archive->WriteFloat(c.x);
  archive->WriteFloat(c.y);
  archive->WriteFloat(c.z);
  archive->WriteUInt(count.Value());
  archive->WriteUInt(speed.Value());
  archive->WriteUInt(range.Value());
  archive->WriteLong(tilted.Value());
  archive->WriteUInt(direction.Value());
  archive->WriteUInt(spread.Value());
  archive->WriteLong(sourceShape.Value());
  archive->WriteUInt(radius.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_BurstPtclSys::LoadCoreFields(DS_IOF_Archive& archive) {
  D3DXVECTOR3& c = emitter.point.Value();
  archive->ReadFloat(c.x);
  archive->ReadFloat(c.y);
  archive->ReadFloat(c.z);
  archive->ReadUInt(count.Value());
  LoadParam(archive, speed);
  archive->ReadUInt(range.Value());
  ReadLongValue(archive, tilted.Value());
  archive->ReadUInt(direction.Value());
  direction.Update();
  archive->ReadUInt(spread.Value());
}

void QXI_BurstPtclSys::LoadLegacyGravity(DS_IOF_Archive& archive) {
  LoadParam(archive, params.gravity);
  int up = 0;
  ReadLongValue(archive, up);
  // A stored zero picks gravity direction 1 and any other value picks 2; gravity is always
  // switched on.
  params.gravityDirection.Set(up == 0 ? 1 : 2);
  params.flags |= ParticleSystemParams::kGravity;
}

void QXI_BurstPtclSys::SetLegacyEnvelopes() {
  params.sizeEnvelope.startFraction.Set(0);
  params.sizeEnvelope.endFraction.Set(100);
  params.opacityEnvelope.startFraction.Set(10);
  params.opacityEnvelope.endFraction.Set(60);
}

void QXI_BurstPtclSys::Load(DS_IOF_Archive& archive, int version) {
  // Version 1 reads the core, gravity and envelopes. Version 2 adds shape and radius, version 3
  // keeps the stored envelopes, and version 4 drops gravity. So version 3 reads the core, then
  // gravity, shape, radius and the base.
  LoadCoreFields(archive);
  if (version < 4) LoadLegacyGravity(archive);
  if (version >= 2) {
    ReadLongValue(archive, sourceShape.Value());
    archive->ReadUInt(radius.Value());
  }
  if (version < 3) SetLegacyEnvelopes();
  LoadBasePart(archive);
}

void QXI_BurstPtclSys::LoadTagged(DS_IOF_Archive& archive) {
  LoadParentPart(archive, [&](int version) { QXI_BurstPtclSys::Load(archive, version); });
}

void QXI_BurstPtclSys::Restart() {
  particles.clear();
  // Resetting emittedCount lets the one-shot count go out again from zero.
  emittedCount = 0;
}

void QXI_BurstPtclSys::Attach(QXI_ParticleSystemMech* owner) {
  params.flags |= ParticleSystemParams::kLateralWaves;
  if (const SceneContext* scene = AttachOneBuffer(*this, owner))
    emitter.point.Value() = D3DXVECTOR3(scene->SceneWidth() / 2, scene->SceneHeight() / 2, 0);
}

ParticleList QXI_BurstPtclSys::EmitParticles(float step) {
  // step goes unused here; the count comes from OneShotCount, given count, emittedCount and the
  // live room.
  return EmitCount(OneShotCount(*this, count.Value(), emittedCount, LiveRoom(particles)));
}

ParticleList QXI_BurstPtclSys::EmitCount(int n) {
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) { InitParticle(p); };
  ParticleList batch = emitter.CreateParticles(n, setUp);
  // The batch is both inserted into the live list and returned.
  InsertBatch(batch, false);
  return batch;
}

void QXI_BurstPtclSys::InitParticle(const DS_SafePtr<ClassicParticle>& held) {
  ClassicParticle& p = *held;
  // A speed of 0 gives an endless life: the particle stays where it started.
  const float lifetime = static_cast<float>(range.Value()) / speed.ScaledValue();
  // The lifetime is the time taken to cover range: range 200 at a scaled speed of 4 lives 50 s.
  params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(lifetime)));
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
  const float a = static_cast<float>(direction.Value());
  const float w = static_cast<float>(spread.Value());
  const float r = static_cast<float>(radius.Value());
  // Shape 0 is the cone: direction 90 with spread 30 gives headings from 75 to 105 degrees.
  if (sourceShape.Value() == 0) {
    if (tilted.Value() != 0)
      RandomVectorInAngleRangeTilted(&p.velocity, 1.0f, a - w / 2, a + w / 2);
    else
      RandomVectorInAngleRange(&p.velocity, 1.0f, a - w / 2, a + w / 2);
    // The start moves out along the particle's own unit heading, before speed is applied, so the
    // offset does not grow with speed.
    p.position += p.velocity * (Random01() * r);
  } else {
    // Every other shape is the disc, with an offset of up to radius in any direction.
    const float s = Random01() * r;
    D3DXVECTOR3 v;
    if (tilted.Value() != 0)
      RandomVectorInAngleRangeTilted(&v, 1.0f, 0.0f, 360.0f);
    else
      RandomVectorInAngleRange(&v, 1.0f, 0.0f, 360.0f);
    p.position += v * s;
    // A zero spread or radius sends all particles along direction, and it also avoids sin(0) in
    // the divisor below.
    if (spread.Value() == 0 || radius.Value() == 0) {
      p.velocity = ScreenDirection(direction, 1.0f);
    } else {
      // Every particle of the disc aims at one focus ahead of the source.
      const float h = r / std::sin(w * 1.5707964f / 180.0f);
      const D3DXVECTOR3 focus = emitter.point.Value() + ScreenDirection(direction, h);
      p.velocity = NormaliseOrUnitX(focus - p.position);
    }
  }
  // Headings are unit length until here, so speed alone sets how fast each particle moves.
  p.velocity *= speed.ScaledValue();
  p.values[2] = 0;
}

// ---- fountain ------------------------------------------------------------------------------

QXI_FontainPtclSys::QXI_FontainPtclSys(const QXI_FontainPtclSys& other)
    : QXI_BurstPtclSys(other), counter(other.counter) {}

bool QXI_FontainPtclSys::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_FontainPtclSys", kVersion);
  archive->WriteUInt(counter.rate.Value());
  return QXI_BurstPtclSys::Save(archive);
}

void QXI_FontainPtclSys::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, counter.rate);
  if (version >= 2) {
    QXI_BurstPtclSys::LoadTagged(archive);
    return;
  }
  // The first layout kept the burst's fields inline, with no block of their own.
  LoadCoreFields(archive);
  LoadLegacyGravity(archive);
  SetLegacyEnvelopes();
  LoadBasePart(archive);
}

void QXI_FontainPtclSys::LoadTagged(DS_IOF_Archive& archive) {
  LoadParentPart(archive, [&](int version) { QXI_FontainPtclSys::Load(archive, version); });
}

ParticleList QXI_FontainPtclSys::EmitParticles(float step) {
  // The count is capped by the live room: 12 due with room for 5 gives 5.
  const int n = counter.GetCount(TimelineValue(*this) * step);
  return EmitCount(n < static_cast<int>(LiveRoom(particles)) ? n : static_cast<int>(LiveRoom(particles)));
}

// ---- fountain presets -----------------------------------------------------------------------

DS_PtclFire::DS_PtclFire(const DS_PtclFire& other)
    : QXI_FontainPtclSys(other),
      presetMode(other.presetMode),
      presetValue1(other.presetValue1),
      presetValue2(other.presetValue2),
      presetValue3(other.presetValue3) {}

bool DS_PtclFire::Save(DS_IOF_Archive& archive) {
  // The preset fields come first, then the fountain's tagged block, as Load reads them.
  archive.WriteBlockHead(L"DS_PtclFire", 1);
  archive->WriteLong(presetMode.Value());
  archive->WriteUInt(presetValue1.Value());
  archive->WriteUInt(presetValue2.Value());
  archive->WriteUInt(presetValue3.Value());
  return QXI_FontainPtclSys::Save(archive);
}

void DS_PtclFire::Load(DS_IOF_Archive& archive, int version) {
  ReadLongValue(archive, presetMode.Value());
  archive->ReadUInt(presetValue1.Value());
  archive->ReadUInt(presetValue2.Value());
  archive->ReadUInt(presetValue3.Value());
  QXI_FontainPtclSys::LoadTagged(archive);
}

void DS_PtclFire::InitParticle(const DS_SafePtr<ClassicParticle>& p) {
  QXI_BurstPtclSys::InitParticle(p);
  // This replaces whatever acceleration the base set with one along the emission direction, whose
  // length is the block's gravity.
  p->acceleration = ScreenDirection(direction, params.gravity.ScaledValue());
}

DS_PtclSmoke::DS_PtclSmoke(const DS_PtclSmoke& other)
    : QXI_FontainPtclSys(other), presetValue(other.presetValue), wind(other.wind) {}

bool DS_PtclSmoke::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PtclSmoke", 1);
  archive->WriteUInt(presetValue.Value());
  archive->WriteUInt(wind.Value());
  return QXI_FontainPtclSys::Save(archive);
}

void DS_PtclSmoke::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(presetValue.Value());
  LoadParam(archive, wind);
  QXI_FontainPtclSys::LoadTagged(archive);
}

void DS_PtclSmoke::InitParticle(const DS_SafePtr<ClassicParticle>& p) {
  // Wind is added before the base set-up and pushes along x only, with the block's air resistance.
  p->AddRoutine(DS_SafePtr<InnerParticleRoutine>(
                    new IPR_Wind(D3DXVECTOR3(wind.ScaledValue(), 0, 0), params.airResistance.ScaledValue())),
                false);
  // Smoke drifts with the wind only: the set-up below must give it no gravity.
  params.flags &= ~ParticleSystemParams::kGravity;
  QXI_BurstPtclSys::InitParticle(p);
}

bool DS_PtclFireStream::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PtclFireStream", 1);
  archive->WriteUInt(presetValue.Value());
  return QXI_FontainPtclSys::Save(archive);
}

void DS_PtclFireStream::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(presetValue.Value());
  QXI_FontainPtclSys::LoadTagged(archive);
}

bool DS_WaterJet::Save(DS_IOF_Archive& archive) {
  // Version 0 holds no fields; its Load goes straight to the fountain's tagged block.
  archive.WriteBlockHead(L"DS_WaterJet", 0);
  return QXI_FontainPtclSys::Save(archive);
}

bool DS_LightBeams::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_LightBeams", 1);
  return QXI_FontainPtclSys::Save(archive);
}
