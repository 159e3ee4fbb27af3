/*
 * Runs the splash system and the spray family built on it. The splash releases its count once per
 * timeline cycle through OneShotCount, from the sector emitter or the rectangle as useSector
 * picks. The spray replaces that with a steady rate scaled by the timeline value. Both share
 * EmitCount and InitParticle, so lifetime, direction and speed always come from the splash fields.
 * Saving is layered, each class writing its own block and then its parent's, which LoadTagged
 * reads with its version; LoadLegacyPhases turns older phase durations into a lifetime and
 * envelope fractions.
 */
#include "particles_classic/presets/splash_systems.h"

#include <climits>
#include <cstdint>

#include "core/params/param_archive.h"
#include "particles_classic/presets/preset_frame.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"
#include "player/render/scene_context.h"

// ---- splash ------------------------------------------------------------------------------

QXI_SplashPtclSys::QXI_SplashPtclSys(const QXI_SplashPtclSys& other)
    : QXI_ParticleSystemCtrl(other),
      useSector(other.useSector),
      count(other.count),
      lifetime(other.lifetime),
      emitDirection(other.emitDirection),
      speed(other.speed),
      emittedCount(other.emittedCount) {
  rectEmitter.quad.CopyCorners(other.rectEmitter.quad);
  sectorEmitter.point.Value() = other.sectorEmitter.point.Value();
  sectorEmitter.direction.Value() = other.sectorEmitter.direction.Value();
  // Update runs after the raw direction is set, as the loads also do after reading it.
  sectorEmitter.direction.Update();
  sectorEmitter.width.Value() = other.sectorEmitter.width.Value();
  sectorEmitter.radius.Value() = other.sectorEmitter.radius.Value();
}

bool QXI_SplashPtclSys::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_SplashPtclSys", kVersion);
  WriteMediaQuad(archive, rectEmitter.quad);
  const D3DXVECTOR3& c = sectorEmitter.point.Value();
  archive->WriteFloat(c.x);
  archive->WriteFloat(c.y);
  archive->WriteFloat(c.z);
  archive->WriteUInt(sectorEmitter.radius.Value());
  archive->WriteUInt(sectorEmitter.direction.Value());
  archive->WriteUInt(sectorEmitter.width.Value());
  archive->WriteLong(useSector.Value());
  archive->WriteUInt(count.Value());
  archive->WriteUInt(lifetime.Value());
  archive->WriteUInt(emitDirection.Value());
  archive->WriteUInt(emitDirection.spread.Value());
  archive->WriteUInt(speed.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_SplashPtclSys::Load(DS_IOF_Archive& archive, int version) {
  ReadMediaQuad(archive, rectEmitter.quad);
  D3DXVECTOR3& c = sectorEmitter.point.Value();
  archive->ReadFloat(c.x);
  archive->ReadFloat(c.y);
  archive->ReadFloat(c.z);
  archive->ReadUInt(sectorEmitter.radius.Value());
  archive->ReadUInt(sectorEmitter.direction.Value());
  sectorEmitter.direction.Update();
  archive->ReadUInt(sectorEmitter.width.Value());
  ReadLongValue(archive, useSector.Value());
  archive->ReadUInt(count.Value());
  // Version 2 and later store lifetime, direction and speed; older archives hold phase durations
  // in their place.
  if (version >= 2) {
    LoadParam(archive, lifetime);
    lifetime.NotifyChanged(nullptr);
    archive->ReadUInt(emitDirection.Value());
    emitDirection.Update();
    archive->ReadUInt(emitDirection.spread.Value());
    LoadParam(archive, speed);
  } else {
    LoadLegacyPhases(archive);
  }
  LoadBasePart(archive);
}

void QXI_SplashPtclSys::LoadLegacyPhases(DS_IOF_Archive& archive) {
  // The old layout holds a size variation, a long that is read and discarded, three phase
  // durations and which envelope spans the whole life.
  LoadParam(archive, params.sizeVariation);
  int ignored = 0;
  ReadLongValue(archive, ignored);
  unsigned int a = 0, b = 0, c = 0;
  archive->ReadUInt(a);
  archive->ReadUInt(b);
  archive->ReadUInt(c);
  int fadeFirst = 0;
  ReadLongValue(archive, fadeFirst);
  // An archive that ends here leaves the lifetime, spread and speed untouched.
  if (archive->Ended()) return;
  // In 64 bits, so durations near 2^32 neither wrap the sum nor the percentages.
  const uint64_t total = static_cast<uint64_t>(a) + b + c;
  // Example: durations 100, 200 and 100 sum to 400, giving p1 = 25 and p2 = 75, the two ends of
  // the middle phase.
  lifetime.Set(total > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(total));
  // A zero total skips the percentages, which would otherwise divide by 0.
  if (total != 0) {
    const unsigned int p1 = static_cast<unsigned int>(static_cast<uint64_t>(a) * 100 / total);
    const unsigned int p2 = static_cast<unsigned int>((static_cast<uint64_t>(a) + b) * 100 / total);
    // With fadeFirst at 0, the size envelope spans the whole life and the opacity envelope takes
    // the phases; otherwise the two swap.
    FourPercentParams& whole = fadeFirst == 0 ? params.sizeEnvelope : params.opacityEnvelope;
    FourPercentParams& phases = fadeFirst == 0 ? params.opacityEnvelope : params.sizeEnvelope;
    whole.startFraction.Set(0);
    whole.endFraction.Set(100);
    phases.startFraction.Set(p1);
    phases.endFraction.Set(p2);
  }
  // Legacy particles get a full spread and no speed.
  emitDirection.spread.Set(360);
  speed.Set(0);
}

void QXI_SplashPtclSys::LoadTagged(DS_IOF_Archive& archive) {
  LoadParentPart(archive, [&](int version) { QXI_SplashPtclSys::Load(archive, version); });
}

void QXI_SplashPtclSys::Restart() {
  particles.clear();
  // Resetting the released count lets the next cycle send the full count again.
  emittedCount = 0;
}

void QXI_SplashPtclSys::Attach(QXI_ParticleSystemMech* owner) {
  params.flags |= ParticleSystemParams::kLateralWaves;
  const SceneContext* scene = AttachOneBuffer(*this, owner);
  if (!scene) return;
  const float width = scene->SceneWidth();
  const float height = scene->SceneHeight();
  const D3DXVECTOR3 centre(width / 2, height / 2, 0);
  rectEmitter.quad.SetCentered(centre, width, height);
  sectorEmitter.point.Value() = centre;
  // Half the scene width goes through ClampCount, so a huge or negative width cannot wrap the
  // unsigned radius; a width of 1920 gives 960.
  sectorEmitter.radius.Value() = static_cast<unsigned int>(ClampCount(width * 0.5f, INT_MAX));
  sectorEmitter.width.Value() = 90;
}

ParticleList QXI_SplashPtclSys::EmitParticles(float step) {
  // Example: a timeline at 0.5 with a count of 40 and nothing sent yet releases 20 now.
  return EmitCount(OneShotCount(*this, count.Value(), emittedCount, LiveRoom(particles)));
}

ParticleList QXI_SplashPtclSys::EmitCount(int n) {
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) { InitParticle(*p); };
  ParticleList batch = useSector.Value() != 0 ? sectorEmitter.CreateParticles(n, setUp)
                                              : rectEmitter.CreateParticles(n, setUp);
  InsertBatch(batch, false);
  return batch;
}

void QXI_SplashPtclSys::InitParticle(ClassicParticle& p) {
  params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(lifetime.ScaledValue())));
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
  emitDirection.RandomDirection(&p.velocity);
  p.velocity *= speed.ScaledValue();
}

// ---- spray -------------------------------------------------------------------------------

bool QXI_SprayPtclSys::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_SprayPtclSys", kVersion);
  // The rate is written first, then the splash's whole block.
  archive->WriteUInt(counter.rate.Value());
  return QXI_SplashPtclSys::Save(archive);
}

void QXI_SprayPtclSys::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, counter.rate);
  // Version 2 onward nest the splash's own tagged block after the rate.
  if (version >= 2) {
    QXI_SplashPtclSys::LoadTagged(archive);
    return;
  }
  // The first layout: the rectangle and the phase durations, no block of the splash.
  ReadMediaQuad(archive, rectEmitter.quad);
  LoadLegacyPhases(archive);
  LoadBasePart(archive);
}

void QXI_SprayPtclSys::LoadTagged(DS_IOF_Archive& archive) {
  LoadParentPart(archive, [&](int version) { QXI_SprayPtclSys::Load(archive, version); });
}

ParticleList QXI_SprayPtclSys::EmitParticles(float step) {
  // The counter is fed the step times the timeline value, so a half-on timeline emits at half the
  // rate, and with no timeline nothing is emitted.
  const int n = counter.GetCount(TimelineValue(*this) * step);
  const int room = static_cast<int>(LiveRoom(particles));
  return EmitCount(n < room ? n : room);
}

// ---- spray presets -------------------------------------------------------------------------

DS_PtclFog::DS_PtclFog() {
  // Set in the constructor, so these scales are in place before any load.
  counter.rate.SetScale(0.01f);
  speed.SetScale(0.01f);
  params.spinSpeed.SetScale(0.0005f);
}

bool DS_PtclFog::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PtclFog", 1);
  // The preset value comes before the spray block. Fog and DS_PtclSmoke3 store it as unsigned and
  // DS_BokehLights as a long, and each Load reads it the same way it was written.
  archive->WriteUInt(presetValue.Value());
  return QXI_SprayPtclSys::Save(archive);
}

void DS_PtclFog::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(presetValue.Value());
  QXI_SprayPtclSys::LoadTagged(archive);
}

bool DS_PtclSmoke3::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_PtclSmoke3", 1);
  archive->WriteUInt(presetValue.Value());
  return QXI_SprayPtclSys::Save(archive);
}

void DS_PtclSmoke3::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(presetValue.Value());
  QXI_SprayPtclSys::LoadTagged(archive);
}

bool DS_BokehLights::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_BokehLights", 1);
  archive->WriteLong(presetValue.Value());
  return QXI_SprayPtclSys::Save(archive);
}

void DS_BokehLights::Load(DS_IOF_Archive& archive, int version) {
  ReadLongValue(archive, presetValue.Value());
  QXI_SprayPtclSys::LoadTagged(archive);
}

bool DS_Shimmer::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_Shimmer", 1);
  // Only a block head of its own, then the spray's block.
  return QXI_SprayPtclSys::Save(archive);
}
