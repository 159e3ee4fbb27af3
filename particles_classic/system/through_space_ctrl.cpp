/*
 * Runs the fly-through field. Attach sizes one quad buffer and, for a new object, spreads the
 * emitter area over the picture. Each Update advances the flight and rotation clocks, ages and
 * emits particles by the flight step, turns buffer 0 about `focus` and refills it through
 * WriteQuads. EmitParticles starts each particle at one end of the depth range, and WriteQuads
 * projects it by dividing its offset from the focus by its depth. Save writes this class's fields
 * ahead of the base record, and Load reads them in that order before the base part.
 */
#include "particles_classic/system/through_space_ctrl.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/system/particle_orientation.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/scene_context.h"

QXI_ThroughSpaceCtrl::QXI_ThroughSpaceCtrl() {
  rotationSpeed.SetScale(0.4f);
  flightSpeed.SetScale(0.01f);
}

// Only the emitter's corners and rate are copied; the rest of the emitter keeps its defaults.
QXI_ThroughSpaceCtrl::QXI_ThroughSpaceCtrl(const QXI_ThroughSpaceCtrl& other)
    : QXI_ParticleSystemCtrl(other),
      rotationSpeed(other.rotationSpeed),
      rotationDirection(other.rotationDirection),
      focus(other.focus),
      receding(other.receding),
      flightSpeed(other.flightSpeed),
      fieldAngle(other.fieldAngle) {
  emitter.geometry.quad.CopyCorners(other.emitter.geometry.quad);
  emitter.counter.rate.Set(other.emitter.counter.rate.Value());
}

bool QXI_ThroughSpaceCtrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ThroughSpaceCtrl", kVersion);
  archive->WriteUInt(emitter.counter.rate.Value());
  WriteMediaQuad(archive, emitter.geometry.quad);
  archive->WriteUInt(rotationSpeed.Value());
  archive->WriteLong(rotationDirection.Value());
  archive->WriteFloat(focus.Value().x);
  archive->WriteFloat(focus.Value().y);
  archive->WriteFloat(focus.Value().z);
  archive->WriteBool(receding);
  archive->WriteUInt(flightSpeed.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_ThroughSpaceCtrl::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, emitter.counter.rate);
  ReadMediaQuad(archive, emitter.geometry.quad);
  LoadParam(archive, rotationSpeed);
  ReadLongValue(archive, rotationDirection.Value());
  archive->ReadFloat(focus.Value().x);
  archive->ReadFloat(focus.Value().y);
  archive->ReadFloat(focus.Value().z);
  archive->ReadBool(receding);
  if (version >= 2) LoadParam(archive, flightSpeed);
  if (version < 3) {
    // Older systems had fixed envelopes; a base part that stores its own overwrites them.
    params.sizeEnvelope.startFraction.Set(0);
    params.sizeEnvelope.endFraction.Set(100);
    params.opacityEnvelope.startFraction.Set(receding ? 0 : 10);
    params.opacityEnvelope.endFraction.Set(receding ? 90 : 100);
  }
  LoadBasePart(archive);
  // This runs after LoadBasePart because `speed` is only read there. flightSpeed takes its scale,
  // value and clock, then speed is set to 100.
  if (version == 1) {
    // The first version moved its particles by the object's own speed.
    flightSpeed.SetScale(speed.Scale(), speed.Offset());
    flightSpeed.Assign(speed.Value());
    flightSpeed.step = speed.step;
    flightSpeed.clockTime = speed.clockTime;
    flightSpeed.lastTime = speed.lastTime;
    speed.Set(100);
  }
}

void QXI_ThroughSpaceCtrl::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticleSystemCtrl::Attach(owner);
  if (owner) owner->ResizeBuffers(1);
  const SceneContext* context = SceneContext::Current();
  // An object that keeps its placement, or one attached without a scene, keeps the loaded area and
  // focus.
  if (keepId || !context) return;
  const float width = context->ImageWidth();
  const float height = context->ImageHeight();
  MediaQuad& area = emitter.geometry.quad;
  area.SetCentered(D3DXVECTOR3(width / 2, height / 2, 0), width, height);
  const D3DXVECTOR3& c0 = area.corners[0].Value();
  const D3DXVECTOR3& c1 = area.corners[1].Value();
  // Example: a 640 by 480 picture gives an area of that size centred on (320, 240); the focus is
  // the midpoint of its first two corners, at depth 0.
  focus.Set(D3DXVECTOR3((c0.x + c1.x) / 2, (c0.y + c1.y) / 2, 0));
}

ParticleList QXI_ThroughSpaceCtrl::EmitParticles(float step) {
  const QXI_Timing* timeline = timing.Current();
  // Without a timeline f is 0 and the emitter gets no time, so nothing is born.
  const float f = timeline ? timeline->GetValue() : 0.0f;
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& held) {
    ClassicParticle& p = *held;
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
    params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(kLifetime)));
    p.position.z = receding ? 0.0f : 1.0f;
    // Depth speed 0.2 over kLifetime 5 covers exactly the range 0..1. An oncoming particle goes
    // from 1 to 0, and a receding one from 0 to 1.
    p.velocity.z = receding ? kDepthSpeed : -kDepthSpeed;
  };
  ParticleList batch = emitter.Emit(f * step, LiveRoom(particles), setUp);
  // Near particles are drawn last: the far end of the list is where new ones start.
  InsertBatch(batch, !receding);
  return batch;
}

void QXI_ThroughSpaceCtrl::Update(float time) {
  flightSpeed.Advance(time);
  rotationSpeed.Advance(time);
  // Particles are aged and Emit is called with the flight step, while image frames and spin follow
  // plain time.
  const float flightStep = flightSpeed.step;
  params.AdvanceTime(time);
  AdvanceParticleList(particles, flightStep);
  Emit(flightStep);
  // Direction 0 turns the field one way, any other value the other.
  fieldAngle += rotationDirection.Value() == 0 ? rotationSpeed.step : -rotationSpeed.step;
  if (!mech || mech->BufferCount() == 0) return;

  // The field angle is in radians already; the rotation is built about the focus directly.
  DS_IndexedMesh<DX_V::PCT>& mesh = mech->Buffer(0);
  const D3DXVECTOR3& f = focus.Value();
  D3DXMATRIX toOrigin, turn, back;
  D3DXMatrixTranslation(&toOrigin, -f.x, -f.y, -f.z);
  D3DXMatrixRotationZ(&turn, fieldAngle);
  D3DXMatrixTranslation(&back, f.x, f.y, f.z);
  // D3DX multiplies row vectors left to right: the focus moves to the origin, the field turns
  // about Z, then it moves back.
  mesh.local = toOrigin * turn * back;
  mesh.UpdateWorld(nullptr);

  // The field still turns without textures or an effect; only the quads are skipped.
  if (!params.CanDraw()) return;
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(particles.size(), kMaxQuads));
  mech->FillBuffer(0, n);
  const uint32_t room = mech->QuadCount(0);
  mech->LockBuffer(0, room, [&](DX_V::PCT* out) { WriteQuads(out, room); });
}

uint32_t QXI_ThroughSpaceCtrl::WriteQuads(DX_V::PCT* out, uint32_t room) const {
  const QuadTexCoords base = params.TexCoords();
  const D3DXVECTOR3 f = focus.Value();
  const float width = params.QuadWidth();
  const float height = params.QuadHeight();
  const D3DXVECTOR3 none(0, 0, 0);
  uint32_t written = 0;
  for (const DS_SafePtr<ClassicParticle>& held : particles) {
    if (written == room) break;
    const ClassicParticle& p = *held;
    // Four vertices per quad and one slot for each particle in list order, collapsed ones
    // included.
    DX_V::PCT* quad = out + 4 * written++;
    const float depth = p.position.z;
    // The negated test also catches a NaN depth.
    if (!(depth > 0)) {
      WriteParticleQuad(quad, f, none, none, base, 0);
      continue;
    }
    // Example: depth 0.5 gives k 2, so a particle 100 units from the focus is drawn 200 away at
    // twice its size. A receding particle, born at depth 0, shows only once it has moved, then
    // shrinks toward natural size at depth 1.
    const float k = 1.0f / depth;
    // Outward is the way from the focus in the picture's plane: depth takes no part.
    const D3DXVECTOR3 outward(p.position.x - f.x, p.position.y - f.y, 0);
    D3DXVECTOR3 a, b;
    QuadHalfAxes(params, p, outward, width, height, a, b);
    // Scaling about the focus by k moves the centre out and scales both axes.
    const D3DXVECTOR3 centre = f + (p.position - f) * k;
    WriteParticleQuad(quad, centre, a * k, b * k, MapToCell(base, p.texTransform), 0);
    SetParticleQuadColor(params, quad, params.OpacityFactor(p));
  }
  return written;
}
