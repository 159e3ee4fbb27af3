/*
 * Three controllers that each draw one quad through the classic particle machinery: a quad placed
 * by four stored corners, the same quad turning about its centre, and a quad carried back and
 * forth along a path. At attach each asks its owner for one buffer; on update it rewrites that
 * buffer's single quad inside a buffer lock. Save writes each class's block head and its own
 * fields before its parent's data, and Load reads those fields in the same order before handing
 * the parent part to the parent's Load.
 */
#include "particles_classic/single/single_particle.h"

#include <algorithm>

#include "core/math/matrix_routines.h"
#include "core/params/param_archive.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/scene_context.h"

namespace {

void Place(DX_V::PCT& v, const D3DXVECTOR3& at) {
  v.x = at.x;
  v.y = at.y;
  v.z = at.z;
}

}  // namespace

// ---- QXI_SingleParticle ------------------------------------------------------------------------

bool QXI_SingleParticle::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_SingleParticle", kVersion);
  WriteMediaQuad(archive, quad);
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_SingleParticle::Load(DS_IOF_Archive& archive, int version) {
  ReadMediaQuad(archive, quad);
  LoadBasePart(archive);
}

void QXI_SingleParticle::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticleSystemCtrl::Attach(owner);
  // Without an owner nothing is sized; a block that cannot draw gets a sized buffer that is left
  // unfilled.
  if (!owner) return;
  owner->ResizeBuffers(1);
  if (!params.CanDraw()) return;
  owner->FillBuffer(0, 1);
  WriteQuad(0.0f);
}

void QXI_SingleParticle::WritePositions(DX_V::PCT* out) const {
  Place(out[0], quad.corners[1].Value());
  Place(out[1], quad.corners[0].Value());
  Place(out[2], quad.corners[3].Value());
  Place(out[3], quad.corners[2].Value());
}

void QXI_SingleParticle::WriteShape(DX_V::PCT* out) const {
  WritePositions(out);
  WriteQuadTexCoords(out, 1, params.TexCoords());
}

void QXI_SingleParticle::WriteQuad(float fade) {
  if (!mech || !params.CanDraw()) return;
  // Shape and colour are written within the same lock of buffer 0.
  mech->LockBuffer(0, 1, [&](DX_V::PCT* out) {
    WriteShape(out);
    SetParticleQuadColor(params, out, fade);
  });
}

// ---- QXI_StaticObject ----------------------------------------------------------------------------

QXI_StaticObject::QXI_StaticObject() {
  spinSpeed.SetScale(0.4f);
  spinSpeed.Set(1);
}

bool QXI_StaticObject::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_StaticObject", kVersion);
  // Raw parameter values are stored, and Load reads them back in this order.
  archive->WriteUInt(spinSpeed.Value());
  archive->WriteLong(reverse.Value());
  return QXI_SingleParticle::Save(archive);
}

void QXI_StaticObject::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, spinSpeed);
  // stored starts as the current value, and whatever ReadLongValue leaves in it is set back into
  // reverse.
  int stored = reverse.Value();
  ReadLongValue(archive, stored);
  reverse.Set(stored);
  LoadParentPart(archive, [&](int parentVersion) { QXI_SingleParticle::Load(archive, parentVersion); });
}

float QXI_StaticObject::AdvanceSpin(float time) {
  // A zero speed resets the angle but leaves spinLastTime as it was, so the next non-zero step can
  // span the paused time, up to the 0.2 s cap.
  if (spinSpeed.Value() == 0) {
    angle = 0;
    return angle;
  }
  // A time earlier than the last one moves the clock back to it, giving a step of zero instead of
  // a negative one.
  if (spinLastTime > time) spinLastTime = time;
  // Steps are capped at 0.2 s: a jump from 1.0 s to 2.0 s at a scaled speed of 90 turns 18
  // degrees, not 90.
  spinStep = std::min(time - spinLastTime, 0.2f) * spinSpeed.ScaledValue();
  spinLastTime = time;
  spinTotal += spinStep;
  // spinTotal grows by the step in either direction; only angle follows reverse.
  angle += reverse.Value() != 0 ? -spinStep : spinStep;
  return angle;
}

void QXI_StaticObject::Update(float time) {
  params.AdvanceTime(time);
  // With no buffer the quad is neither written nor rotated, but the spin clock still advances
  // below.
  const bool hasBuffer = mech && mech->BufferCount() > 0;
  if (hasBuffer) {
    const QXI_Timing* timeline = timing.Current();
    // The fade is the timing's current value, or 0 when there is no current timing.
    WriteQuad(timeline ? timeline->GetValue() : 0.0f);
  }
  AdvanceSpin(time);
  if (!hasBuffer) return;
  const D3DXVECTOR3& c0 = quad.corners[0].Value();
  const D3DXVECTOR3& c3 = quad.corners[3].Value();
  // The centre is the midpoint of corners 0 and 3, placed at z 0.
  const D3DXVECTOR3 centre((c0.x + c3.x) / 2, (c0.y + c3.y) / 2, 0);
  DS_IndexedMesh<DX_V::PCT>& mesh = mech->Buffer(0);
  // The rotation about the z axis goes into the mesh's local matrix, then UpdateWorld recomputes
  // the mesh from it.
  MatrixRotationAboutPoint(&mesh.local, centre, D3DXVECTOR3(0, 0, 1), angle);
  mesh.UpdateWorld(nullptr);
}

// ---- QXI_SigleObjectPath --------------------------------------------------------------------------

QXI_SigleObjectPath::QXI_SigleObjectPath() {
  speed.SetScale(0.1f);
  speed.Set(1);
}

bool QXI_SigleObjectPath::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_SigleObjectPath", kVersion);
  archive->WriteUInt(speed.Value());
  archive->WriteLong(orientation.Value());
  return QXI_ParticlePathCtrl::Save(archive);
}

void QXI_SigleObjectPath::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, speed);
  int stored = orientation.Value();
  ReadLongValue(archive, stored);
  orientation.Set(stored);
  LoadParentPart(archive, [&](int parentVersion) { QXI_ParticlePathCtrl::Load(archive, parentVersion); });
}

void QXI_SigleObjectPath::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticlePathCtrl::Attach(owner);
  // Rebuilds again because the parent's Attach returns before its own rebuild when the placement
  // is kept or there is no scene context.
  path.Rebuild();
  if (!owner) return;
  owner->ResizeBuffers(1);
  if (params.CanDraw()) owner->FillBuffer(0, 1);
}

D3DXVECTOR3 QXI_SigleObjectPath::Move(float time) {
  // Advances the base class's speed parameter, which is a separate member from this class's path
  // speed.
  QXI_ParticleSystemCtrl::speed.Advance(time);
  params.AdvanceTime(time);
  if (moveLastTime > time) moveLastTime = time;
  // The step is capped as in AdvanceSpin: at a scaled speed of 50, a 1 s gap moves the walk 10
  // units.
  moveStep = std::min(time - moveLastTime, 0.2f);
  moveLastTime = time;
  const float travelled = speed.ScaledValue() * moveStep;
  moveTotal += travelled;
  // The distance follows the time step, so the motion keeps its pace at any frame rate.
  path.walker.distance += travelled;
  D3DXVECTOR3 centre(0, 0, 0);
  // AdvancePingPong writes the point reached into centre.
  path.AdvancePingPong(centre);
  return centre;
}

void QXI_SigleObjectPath::WriteQuad(DX_V::PCT* out, const D3DXVECTOR3& centre) const {
  const D3DXVECTOR3 d = path.walker.direction;
  D3DXVECTOR3 u(1, 0, 0), v(0, 1, 0);
  // Mode 1 turns the axes with the walk direction as given, so a direction that is not unit length
  // scales the quad. Mode 2 mirrors x while d.x is negative, and mode 3 mirrors y while d.y is
  // positive.
  switch (orientation.Value()) {
    case 1:
      u = D3DXVECTOR3(d.x, d.y, 0);
      v = D3DXVECTOR3(-d.y, d.x, 0);
      break;
    case 2:
      if (d.x < 0) u = -u;
      break;
    case 3:
      if (d.y > 0) v = -v;
      break;
    default:
      break;
  }
  // Only the first texture set gives the size; with none, the quad collapses onto its centre.
  const TextureSet* texture = params.textureSets.empty() ? nullptr : &params.textureSets.front();
  // size is a percentage, halved for half extents: size 100 on a 64 x 32 image gives 32 x 16.
  const float scale = static_cast<float>(params.size.Value()) * 0.01f * 0.5f;
  const float halfWidth = texture ? static_cast<float>(texture->imageWidth) * scale : 0.0f;
  const float halfHeight = texture ? static_cast<float>(texture->imageHeight) * scale : 0.0f;
  const QuadTexCoords tc = params.TexCoords();
  WriteParticleQuad(out, centre, u * halfWidth, v * halfHeight, tc, 0);
  SetParticleQuadColor(params, out, 1.0f);
}

void QXI_SigleObjectPath::Update(float time) {
  const D3DXVECTOR3 centre = Move(time);
  // Move has already run, so the walk keeps going even when there is no buffer to draw into.
  if (!mech || mech->BufferCount() == 0) return;
  mech->LockBuffer(0, 1, [&](DX_V::PCT* out) { WriteQuad(out, centre); });
}
