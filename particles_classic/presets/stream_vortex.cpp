/*
 * Implements two emitters and their presets. The stream picks a point on the quad edge c2-c0 and
 * sends it towards a jittered point on the edge c3-c1. The vortex launches particles from a point
 * along turning arms, and an IPR_VortexVel routine then steers each one every step. Every Save
 * writes a named, versioned block head, its fields and then the base part. Its Load reads the same
 * fields in the same order, ignores `version`, and finishes with LoadBasePart. Attach sets up a
 * default placement only when AttachOneBuffer returns a scene.
 */
#include "particles_classic/presets/stream_vortex.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "particles_classic/presets/preset_frame.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"
#include "player/render/scene_context.h"

// ---- stream ------------------------------------------------------------------------------

DS_StreamPtclSys::DS_StreamPtclSys() { speed.SetScale(2.0f); }

DS_StreamPtclSys::DS_StreamPtclSys(const DS_StreamPtclSys& other)
    : QXI_ParticleSystemCtrl(other),
      counter(other.counter),
      lifetime(other.lifetime),
      speed(other.speed),
      scatter(other.scatter) {
  // The quad's corners are copied by CopyCorners in the body rather than in the initializer list.
  area.CopyCorners(other.area);
}

bool DS_StreamPtclSys::Save(DS_IOF_Archive& archive) {
  // Field order here must match Load exactly, since nothing in the block is tagged.
  archive.WriteBlockHead(L"DS_StreamPtclSys", kVersion);
  archive->WriteUInt(counter.rate.Value());
  WriteMediaQuad(archive, area);
  archive->WriteUInt(lifetime.Value());
  // The format carries the speed pair twice.
  for (int i = 0; i < 2; ++i) {
    archive->WriteUInt(speed.Value());
    archive->WriteUInt(speed.percent.Value());
  }
  archive->WriteUInt(scatter.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void DS_StreamPtclSys::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, counter.rate);
  ReadMediaQuad(archive, area);
  LoadParam(archive, lifetime);
  lifetime.NotifyChanged(nullptr);
  // The second pair is the one in force.
  for (int i = 0; i < 2; ++i) {
    LoadParam(archive, static_cast<UINTSclaleTo<float>&>(speed));
    LoadParam(archive, speed.percent);
  }
  LoadParam(archive, scatter);
  LoadBasePart(archive);
}

void DS_StreamPtclSys::LoadTagged(DS_IOF_Archive& archive) {
  // LoadParentPart reads the block head and hands its version to Load; DS_PtclSmoke2::Load relies
  // on this because its Save nests this whole block, head included.
  LoadParentPart(archive, [&](int version) { DS_StreamPtclSys::Load(archive, version); });
}

void DS_StreamPtclSys::Attach(QXI_ParticleSystemMech* owner) {
  if (const SceneContext* scene = AttachOneBuffer(*this, owner)) {
    const float width = scene->SceneWidth();
    const float height = scene->SceneHeight();
    // For a 1000 x 500 scene this gives an 800 x 400 area centred on (500, 250).
    area.SetCentered(D3DXVECTOR3(width / 2, height / 2, 0), width * 0.8f, height * 0.8f);
  }
}

ParticleList DS_StreamPtclSys::EmitParticles(float step) {
  const int due = counter.GetCount(TimelineValue(*this) * step);
  const int room = static_cast<int>(LiveRoom(particles));
  // The count is capped by the room left in `particles`, e.g. 12 due with room for 5 gives 5.
  const int n = due < room ? due : room;
  const D3DXVECTOR3& c0 = area.corners[0].Value();
  const D3DXVECTOR3& c1 = area.corners[1].Value();
  const D3DXVECTOR3& c2 = area.corners[2].Value();
  const D3DXVECTOR3& c3 = area.corners[3].Value();
  const float w = scatter.ScaledValue();
  const float amount = speed.ScaledValue();
  const float p = speed.percent.ScaledValue();
  for (int i = 0; i < n; ++i) {
    const float t = Random01();
    // t is the particle's shared fraction along both edges, so with no scatter it crosses the quad
    // parallel to the edges' ends.
    const D3DXVECTOR3 start = c2 + (c0 - c2) * t;
    // The far end is shifted by up to `w` either way, e.g. t = 0.5 and w = 0.1 give t2 between 0.4
    // and 0.6. Near t = 0 or 1, t2 can leave [0, 1], and the end then lies on the line through c3
    // and c1 beyond the corners.
    const float t2 = t + (Random01() * 2 * w - w);
    const D3DXVECTOR3 end = c3 + (c1 - c3) * t2;
    const D3DXVECTOR3 d = NormaliseOrUnitX(end - start);
    ClassicParticle& particle = *AppendNewParticle(particles, start);
    params.InitParticle(particle,
                        DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(lifetime.ScaledValue())));
    particle.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
    // The speed ranges from amount * p up to amount; amount 4 and p 0.25 give between 1 and 4.
    particle.velocity = d * (amount * (Random01() * (1 - p) + p));
    // Particles born in one step are spread along their paths.
    particle.Update(static_cast<float>(i) * step / static_cast<float>(n));
  }
  // The particles were appended straight into `particles`, so the returned list is empty.
  return ParticleList();
}

DS_PtclSmoke2::DS_PtclSmoke2(const DS_PtclSmoke2& other)
    : DS_StreamPtclSys(other),
      presetValue1(other.presetValue1),
      presetValue2(other.presetValue2),
      presetMode(other.presetMode) {}

bool DS_PtclSmoke2::Save(DS_IOF_Archive& archive) {
  // The block is written with its own head and version 1, followed by the stream's complete block.
  archive.WriteBlockHead(L"DS_PtclSmoke2", 1);
  archive->WriteUInt(presetValue1.Value());
  archive->WriteUInt(presetValue2.Value());
  archive->WriteLong(presetMode.Value());
  return DS_StreamPtclSys::Save(archive);
}

void DS_PtclSmoke2::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadUInt(presetValue1.Value());
  archive->ReadUInt(presetValue2.Value());
  // LoadTagged is used for the stream part, not Load, because the nested stream block carries its
  // own head.
  ReadLongValue(archive, presetMode.Value());
  DS_StreamPtclSys::LoadTagged(archive);
}

void DS_PtclSmoke2::Attach(QXI_ParticleSystemMech* owner) {
  DS_StreamPtclSys::Attach(owner);
  // With keepId set, or with no current scene, the area stays as it is.
  if (keepId || !SceneContext::Current()) return;
  // Swapping c0 with c1 and c2 with c3 exchanges the two edges. Particles therefore start on the
  // old c3-c1 edge and flow back towards c2-c0.
  std::swap(area.corners[0].Value(), area.corners[1].Value());
  std::swap(area.corners[2].Value(), area.corners[3].Value());
}

// ---- vortex ------------------------------------------------------------------------------

QXI_VortexPtclSys::QXI_VortexPtclSys() { armTurn.SetScale(2.0f); }

// The turn state (lastStep, lastTurn, turnPhase) is copied as well, so a clone's arms continue
// from the same angle.
QXI_VortexPtclSys::QXI_VortexPtclSys(const QXI_VortexPtclSys& other)
    : QXI_ParticleSystemCtrl(other),
      counter(other.counter),
      radialSpeed(other.radialSpeed),
      swirl(other.swirl),
      reverse(other.reverse),
      direction(other.direction),
      armWidth(other.armWidth),
      arms(other.arms),
      armTurn(other.armTurn),
      armTurnReverse(other.armTurnReverse),
      radiusLimit(other.radiusLimit),
      lastStep(other.lastStep),
      lastTurn(other.lastTurn),
      turnPhase(other.turnPhase) {
  // Only the emitter's point is taken from `other`.
  emitter.point.Value() = other.emitter.point.Value();
}

bool QXI_VortexPtclSys::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VortexPtclSys", kVersion);
  archive->WriteUInt(counter.rate.Value());
  const D3DXVECTOR3& c = emitter.point.Value();
  archive->WriteFloat(c.x);
  archive->WriteFloat(c.y);
  archive->WriteFloat(c.z);
  archive->WriteUInt(radialSpeed.Value());
  archive->WriteUInt(swirl.Value());
  archive->WriteLong(reverse.Value());
  archive->WriteUInt(direction.Value());
  archive->WriteUInt(armWidth.Value());
  archive->WriteUInt(arms.Value());
  archive->WriteUInt(armTurn.Value());
  archive->WriteLong(armTurnReverse.Value());
  archive->WriteUInt(radiusLimit.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_VortexPtclSys::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, counter.rate);
  D3DXVECTOR3& c = emitter.point.Value();
  archive->ReadFloat(c.x);
  archive->ReadFloat(c.y);
  archive->ReadFloat(c.z);
  LoadParam(archive, radialSpeed);
  LoadParam(archive, swirl);
  ReadLongValue(archive, reverse.Value());
  archive->ReadUInt(direction.Value());
  direction.Update();
  archive->ReadUInt(armWidth.Value());
  archive->ReadUInt(arms.Value());
  LoadParam(archive, armTurn);
  ReadLongValue(archive, armTurnReverse.Value());
  archive->ReadUInt(radiusLimit.Value());
  LoadBasePart(archive);
}

void QXI_VortexPtclSys::Attach(QXI_ParticleSystemMech* owner) {
  if (AttachOneBuffer(*this, owner)) emitter.CenterOnScreen();
}

ParticleList QXI_VortexPtclSys::EmitParticles(float step) {
  lastStep = step;
  // lastTurn is the arms' turn in degrees for this step.
  lastTurn = armTurn.ScaledValue() * step;
  // Kept within a turn: a phase grown past 2^24 degrees would no longer move in float steps.
  turnPhase = FloatMod(turnPhase + FloatMod(lastTurn, 360.0f), 360.0f);
  const int due = counter.GetCount(TimelineValue(*this) * step);
  const int room = static_cast<int>(LiveRoom(particles));
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) { InitParticle(*p); };
  // CreateParticles calls setUp, and so InitParticle, on each new particle. The batch is then
  // inserted into the system and also returned.
  ParticleList batch = emitter.CreateParticles(due < room ? due : room, setUp);
  InsertBatch(batch, false);
  return batch;
}

void QXI_VortexPtclSys::InitParticle(ClassicParticle& p) {
  params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(
                             static_cast<float>(radiusLimit.Value()) / radialSpeed.ScaledValue())));
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
  p.AddRoutine(
      DS_SafePtr<InnerParticleRoutine>(new IPR_VortexVel(emitter.point, radialSpeed, swirl, reverse)), false);
  float lo = static_cast<float>(direction.Value()) - static_cast<float>(armWidth.Value()) * 0.5f;
  // The arm is a sector of armWidth centred on direction: direction 90 with width 20 gives 80 to
  // 100.
  float hi = static_cast<float>(direction.Value()) + static_cast<float>(armWidth.Value()) * 0.5f;
  if (armTurn.Value() != 0) {
    // The sector turns clockwise or counter-clockwise with the phase; a phase of 30 moves 80 to
    // 100 to 50 to 70.
    const float shift = armTurnReverse.Value() == 0 ? -turnPhase : turnPhase;
    lo += shift;
    hi += shift;
  }
  // No arms reads as one arm.
  const unsigned int armCount = arms.Value() == 0 ? 1 : arms.Value();
  // A random arm is chosen, and the arms are spread evenly around the circle. With 3 arms and k =
  // 2, the sector moves by 240 degrees, e.g. from 50..70 to 290..310.
  const float k = static_cast<float>(static_cast<unsigned int>(std::rand()) % armCount);
  const float spacing = 360.0f / static_cast<float>(armCount);
  lo += k * spacing;
  hi += k * spacing;
  // The initial velocity has magnitude radialSpeed, pointing at an angle within [lo, hi].
  RandomVectorInAngleRange(&p.velocity, radialSpeed.ScaledValue(), lo, hi);
}

bool IPR_VortexVel::Apply(float step, ClassicParticle& p) {
  const D3DXVECTOR3 d = p.position - centre->Value();
  const float length = D3DXVec3Length(&d);
  // At the centre itself there is no direction to use, so the velocity is left unchanged.
  if (length > 0) {
    // s is d turned by a right angle and has the same length, so the swirl grows with distance.
    D3DXVECTOR3 s(d.y, -d.x, 0);
    if (reverse->Value() != 0) s = -s;
    // For example, d = (10, 0), radialSpeed 2 and swirl 0.01 give (2, 0) - (0, -0.1) = (2, 0.1).
    p.velocity = d / length * radialSpeed->ScaledValue() - s * swirl->ScaledValue();
  }
  // This routine never ends a particle.
  return true;
}
