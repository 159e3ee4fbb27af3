/*
 * Loads, saves and draws a three-dimensional text kept as a stored mesh with one subset per
 * letter. ReadTextMeshRecord fills the record, and Prepare turns it into a managed mesh through
 * Buildable and BuildTextMesh; Load clears that mesh so the next Prepare rebuilds it. Each Update
 * advances a motion clock and a letter clock, sets objectMatrix to BaseMatrix times MotionMatrix,
 * and sets one matrix per letter to LetterMatrix times ArcMatrix. Draw sets up fixed-function
 * lighting and a material, then draws subset i + 1 with letterMatrices[i] times objectMatrix, so
 * letterMatrices and letterQuads must stay the same length.
 */
#include "objects/text/text_3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/math/vector_routines.h"
#include "core/params/param_archive.h"
#include "player/render/device.h"
#include "player/render/scene_context.h"
#include "player/render/vertex_formats.h"

namespace {

// Pi, used both as the turn-over angle and to scale the letters' sine and cosine waves.
constexpr float kHalfTurn = 3.1415927f;
// The largest clock step one frame may take, so a long pause does not make the animation jump.
constexpr float kMaxStep = 0.2f;
// The most vertices 16-bit indices can address.
constexpr int kMaxTextVertices = 65535;
// The size of one quad as Admit is told it: four corners of three floats each.
constexpr uint64_t kQuadBytes = 4 * 3 * sizeof(float);

// Corners that are not finite place the text, or the letter, at 0.
D3DXVECTOR3 Centre(const MediaQuad& quad) {
  // The midpoint of corners 0 and 3, which lie opposite each other.
  return FiniteOrZero((quad.corners[0].Value() + quad.corners[3].Value()) * 0.5f);
}

// Always in [0, 1), also for negative values: -0.25 gives 0.75.
float Fraction(float value) { return value - std::floor(value); }

// A negative stored count reads as 0, so no bytes are read for it.
uint64_t CountOrZero(int count) { return count > 0 ? static_cast<uint64_t>(count) : 0; }

// Reads `count` bytes into `out` when they can all follow; otherwise the stream ends.
template <class T>
void ReadArray(DS_IOF_Archive& archive, uint64_t count, std::vector<T>& out) {
  // `out` is emptied first, so a refused read leaves it empty rather than stale.
  out.clear();
  // Admit is given the element count and the element size.
  if (count == 0 || !archive->Admit(count, sizeof(T))) return;
  out.resize(static_cast<size_t>(count));
  archive->ReadBytes(static_cast<uint32_t>(count * sizeof(T)), out.data());
}

// The clock step of the text's clocks: time running back restarts from `time`.
float ClockStep(float& last, float time) {
  // Moving `last` back to `time` makes the step 0: for example, last 5, time 3 gives step 0 and
  // last 3.
  if (last > time) last = time;
  // For example, last 5.0 and time 5.5 give a step of 0.2, not 0.5.
  const float step = std::min(time - last, kMaxStep);
  last = time;
  return step;
}

}  // namespace

// The angles are unsigned parameters, so they are converted to float before the conversion to
// radians.
D3DXVECTOR3 TextLightParams::GetDirection() const {
  const float a = D3DXToRadian(static_cast<float>(angleA.Value()));
  const float b = D3DXToRadian(static_cast<float>(angleB.Value()));
  const float x = std::cos(a), y = std::cos(b) * std::sin(a);
  // With the default angles of 90 and 90, x and y are about 0, so the light points along +z.
  return D3DXVECTOR3(x, y, std::sqrt(std::max(0.0f, 1.0f - x * x - y * y)));
}

bool TextMeshRecord::Buildable() const {
  // The stride must equal the FVF's vertex size, because the vertex bytes are copied unchanged.
  if (stride <= 0 || static_cast<UINT>(stride) != D3DXGetFVFVertexSize(static_cast<DWORD>(fvf))) return false;
  // A 32-bit index mesh is rejected, because the indices are stored as 16-bit values.
  if ((options & D3DXMESH_32BIT) != 0) return false;
  if (vertexCount <= 0 || vertexCount > kMaxTextVertices || faceCount <= 0) return false;
  // Short records come from an ended stream.
  if (vertices.size() != static_cast<size_t>(stride) * vertexCount ||
      indices.size() != 3 * static_cast<size_t>(faceCount) ||
      attributes.size() != static_cast<size_t>(faceCount))
    return false;
  // Every index must name an existing vertex; otherwise the mesh would read past its vertex
  // buffer.
  return std::all_of(indices.begin(), indices.end(), [&](uint16_t i) { return i < vertexCount; });
}

// The five ints come first, and the byte lengths of the three arrays are worked out from them.
void ReadTextMeshRecord(DS_IOF_Archive& archive, TextMeshRecord& record) {
  archive->ReadInt(record.faceCount);
  archive->ReadInt(record.vertexCount);
  archive->ReadInt(record.options);
  archive->ReadInt(record.fvf);
  archive->ReadInt(record.stride);
  const uint64_t faces = CountOrZero(record.faceCount);
  // The vertex bytes total stride times vertexCount; for example, stride 24 and 100 vertices give
  // 2400 bytes.
  ReadArray(archive, CountOrZero(record.stride) * CountOrZero(record.vertexCount), record.vertices);
  ReadArray(archive, 3 * faces, record.indices);
  ReadArray(archive, faces, record.attributes);
}

// The arrays follow the ints with no lengths of their own; a reader works their lengths out from
// the counts, so the vectors must match them.
void WriteTextMeshRecord(DS_IOF_Archive& archive, const TextMeshRecord& record) {
  archive->WriteInt(record.faceCount);
  archive->WriteInt(record.vertexCount);
  archive->WriteInt(record.options);
  archive->WriteInt(record.fvf);
  archive->WriteInt(record.stride);
  archive->WriteBytes(record.vertices.data(), static_cast<uint32_t>(record.vertices.size()));
  archive->WriteBytes(record.indices.data(), static_cast<uint32_t>(record.indices.size() * sizeof(uint16_t)));
  archive->WriteBytes(record.attributes.data(),
                      static_cast<uint32_t>(record.attributes.size() * sizeof(uint32_t)));
}

ComRef<ID3DXMesh> BuildTextMesh(const TextMeshRecord& record, IDirect3DDevice9* device) {
  if (!device || !record.Buildable()) return nullptr;
  // Whatever pool the record names, the mesh lives in the managed pool: a default-pool mesh
  // would make every device reset fail.
  constexpr DWORD kPools = D3DXMESH_SYSTEMMEM | D3DXMESH_DYNAMIC | D3DXMESH_MANAGED;
  // Strips every pool bit from the stored options and adds the managed bit; all other option bits
  // are kept.
  const DWORD options = (static_cast<DWORD>(record.options) & ~kPools) | D3DXMESH_MANAGED;
  ComRef<ID3DXMesh> mesh;
  // Any failure from here on gives null.
  if (FAILED(D3DXCreateMeshFVF(static_cast<DWORD>(record.faceCount), static_cast<DWORD>(record.vertexCount),
                               options, static_cast<DWORD>(record.fvf), device, mesh.Receive())))
    return nullptr;
  void* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, &data))) return nullptr;
  // Buildable has already checked each vector's size against the counts, so these copies fill the
  // buffers exactly.
  std::memcpy(data, record.vertices.data(), record.vertices.size());
  mesh->UnlockVertexBuffer();
  if (FAILED(mesh->LockIndexBuffer(0, &data))) return nullptr;
  std::memcpy(data, record.indices.data(), record.indices.size() * sizeof(uint16_t));
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  if (FAILED(mesh->LockAttributeBuffer(0, &attributes))) return nullptr;
  std::memcpy(attributes, record.attributes.data(), record.attributes.size() * sizeof(uint32_t));
  mesh->UnlockAttributeBuffer();
  return mesh;
}

// The field order here must match Load line for line, angleB before angleA included.
bool QXI_3DTex::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_3DTex", kVersion);
  archive->WriteFloat(offset.x);
  archive->WriteFloat(offset.y);
  archive->WriteFloat(offset.z);
  archive->WriteUInt(depth.Value());
  archive->WriteInt(heldValue);
  archive->WriteUInt(light.ambient.Value());
  archive->WriteUInt(light.angleB.Value());
  archive->WriteUInt(light.angleA.Value());
  archive->WriteInt(motionAxis.Value());
  archive->WriteInt(motionMode.Value());
  archive->WriteUInt(motionAmplitude.Value());
  archive->WriteUInt(motionSpeed.Value());
  archive->WriteInt(letterEffect.Value());
  archive->WriteInt(letterPeriodic.Value());
  archive->WriteUInt(letterAmplitude.Value());
  archive->WriteUInt(letterSpeed.Value());
  archive->WriteUInt(letterDelay.Value());
  archive->WriteUInt(letterPeriod.Value());
  WriteTextMeshRecord(archive, meshRecord);
  WriteMediaQuad(archive, quad);
  // Each letter quad is preceded by their count, which Load checks before it reads them.
  archive->WriteInt(static_cast<int>(letterQuads.size()));
  for (const MediaQuad& letter : letterQuads) WriteMediaQuad(archive, letter);
  archive->WriteUInt(arcAngle.Value());
  archive->WriteInt(arcDirection.Value());
  return QXI_Text::Save(archive);
}

// Reads the fields in the order Save writes them, then the QXI_Text block with its own version.
void QXI_3DTex::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadFloat(offset.x);
  archive->ReadFloat(offset.y);
  archive->ReadFloat(offset.z);
  LoadParam(archive, depth);
  archive->ReadInt(heldValue);
  ReadParamValue(archive, light.ambient.Value());
  ReadParamValue(archive, light.angleB.Value());
  ReadParamValue(archive, light.angleA.Value());
  ReadParamValue(archive, motionAxis.Value());
  ReadParamValue(archive, motionMode.Value());
  LoadParam(archive, motionAmplitude);
  LoadParam(archive, motionSpeed);
  ReadParamValue(archive, letterEffect.Value());
  ReadParamValue(archive, letterPeriodic.Value());
  ReadParamValue(archive, letterAmplitude.Value());
  LoadParam(archive, letterSpeed);
  LoadParam(archive, letterDelay);
  LoadParam(archive, letterPeriod);
  ReadTextMeshRecord(archive, meshRecord);
  // Clearing the mesh makes the next Prepare build it from the newly read record.
  mesh = nullptr;
  ReadMediaQuad(archive, quad);
  int count = 0;
  archive->ReadInt(count);
  letterQuads.clear();
  // A negative or zero count, or one whose bytes cannot follow, leaves no letters.
  if (count > 0 && archive->Admit(static_cast<uint64_t>(count), kQuadBytes)) {
    // Letters past the cap are read and dropped, so the stream stays aligned.
    letterQuads.resize(std::min<uint64_t>(static_cast<uint64_t>(count), kMaxObjectSprites));
    MediaQuad dropped;
    // The loop also stops as soon as the stream has ended.
    for (int i = 0; i < count && !archive->Ended(); ++i)
      ReadMediaQuad(archive, static_cast<size_t>(i) < letterQuads.size() ? letterQuads[i] : dropped);
  }
  // Update and Draw step through letterMatrices while indexing letterQuads, so the two must have
  // the same length.
  letterMatrices.resize(letterQuads.size());
  // Version 1 has no arc fields, so its text lies on a straight line.
  if (version >= 2) {
    LoadParam(archive, arcAngle);
    ReadParamValue(archive, arcDirection.Value());
  } else {
    arcAngle.Set(0);
    arcDirection.Value() = 0;
  }
  QXI_Text::Load(archive, archive.ReadParentVersion());
}

void QXI_3DTex::Prepare() {
  // Builds the mesh only once; copies that already hold one keep it.
  if (!mesh) mesh = BuildTextMesh(meshRecord, CurrentDevice());
  letterMatrices.resize(letterQuads.size());
}

// Both clocks start again from 0 at the next Update; the last step sizes stay as they are.
void QXI_3DTex::Restart() {
  letterLast = letterLocal = 0;
  motionLast = motionLocal = 0;
}

// Row-vector order: scale first, then turn, then move.
D3DXMATRIX QXI_3DTex::BaseMatrix() const {
  const float s = static_cast<float>(params.size.Value());
  const D3DXVECTOR3 c = Centre(quad);
  D3DXMATRIX scale, turn, move;
  D3DXMatrixScaling(&scale, s, s, s);
  D3DXMatrixRotationX(&turn, kHalfTurn);
  // Turning by pi about x negates y, so the centre (c.x·s, c.y·s) becomes (c.x·s, -c.y·s), and
  // this move takes it to (offset.x, offset.y). For example, size 2 and centre (100, 50) give
  // (200, -100) before the move.
  D3DXMatrixTranslation(&move, FiniteOrZero(-c.x * s + offset.x), FiniteOrZero(c.y * s + offset.y),
                        FiniteOrZero(offset.z));
  return scale * turn * move;
}

D3DXMATRIX QXI_3DTex::MotionMatrix() const {
  const D3DXVECTOR3 c = Centre(quad);
  D3DXVECTOR3 pivot;
  const D3DXMATRIX base = BaseMatrix();
  // The pivot is the text centre halfway through the depth, carried through the base matrix so it
  // lies where the text is drawn.
  const D3DXVECTOR3 local(c.x, c.y, -0.5f * depth.ScaledValue());
  D3DXVec3TransformCoord(&pivot, &local, &base);
  D3DXVECTOR3 axis(0, 0, 0);
  const int which = motionAxis.Value();
  // An axis index outside 0 to 2 leaves a zero axis.
  if (which >= 0 && which <= 2) axis[which] = 1;
  // `m` is the motion clock's time; `swing` moves back and forth between plus and minus the scaled
  // amplitude.
  const float m = motionLocal, swing = std::sin(m * 0.1f) * motionAmplitude.ScaledValue();
  D3DXMATRIX out;
  switch (motionMode.Value()) {
    case 1:
      // Mode 1 turns the text forward by the clock and mode 2 turns it backward.
      MatrixRotationAboutPoint(&out, pivot, axis, m);
      break;
    case 2:
      MatrixRotationAboutPoint(&out, pivot, axis, -m);
      break;
    case 3:
      MatrixRotationAboutPoint(&out, pivot, axis, swing);
      break;
    case 4: {
      // Mode 4 pulses in percent of the size: a swing of 20 gives a scale of 1.2.
      const float k = swing * 0.01f + 1;
      MatrixScalingAboutPoint(&out, pivot, k, k, k);
      break;
    }
    default:
      D3DXMatrixIdentity(&out);
  }
  return out;
}

D3DXMATRIX QXI_3DTex::LetterMatrix(int i, float ti) const {
  // `u` runs from 1 down to -1 over each whole unit of ti, so every letter effect repeats once per
  // unit.
  const float f = Fraction(ti), u = 1 - 2 * f;
  const MediaQuad& letter = letterQuads[static_cast<size_t>(i)];
  D3DXVECTOR3 centre = Centre(letter);
  centre.z = -0.5f * depth.ScaledValue();
  // The text height, against which effects 1 and 3 measure their amplitude in percent.
  const float height = FiniteOrZero(quad.corners[3].Value().y - quad.corners[0].Value().y);
  const float a = static_cast<float>(letterAmplitude.Value());
  const D3DXVECTOR3 yAxis(0, 1, 0);
  D3DXMATRIX out;
  switch (letterEffect.Value()) {
    case 1:
      // Effect 1 hops the letter: 1 - u² peaks at f = 0.5. For example, height 40 and amplitude 50
      // give a peak of 20.
      D3DXMatrixTranslation(&out, 0, height * 0.01f * a * (1 - u * u), 0);
      break;
    case 2:
      // Effect 2 turns the letter once about its vertical axis, from 0 to -360 over each unit.
      MatrixRotationAboutPoint(&out, centre, yAxis, (u - 1) * 180);
      break;
    case 3:
      // Effect 3 waves the letter up and down, with no offset at f = 0, 0.5 and 1.
      D3DXMatrixTranslation(&out, 0, std::sin(u * kHalfTurn) * height * 0.01f * a, 0);
      break;
    case 4:
      // Effect 4 rocks the letter about its vertical axis by up to 0.9 times the amplitude.
      MatrixRotationAboutPoint(&out, centre, yAxis, std::sin(u * kHalfTurn) * a * 0.9f);
      break;
    case 5:
    case 6: {
      const float sign = letterEffect.Value() == 5 ? 1.0f : -1.0f;
      // The scale is 1 at u = ±1 and peaks at u = 0; amplitude 100 gives 1.5 for effect 5 and 0.5
      // for effect 6.
      const float k = (std::cos(u * kHalfTurn) + 1) * (a * sign * 0.005f * 0.5f) + 1;
      MatrixScalingAboutPoint(&out, centre, k, k, k);
      break;
    }
    default:
      D3DXMatrixIdentity(&out);
  }
  return out;
}

D3DXMATRIX QXI_3DTex::ArcMatrix(int i) const {
  D3DXMATRIX out;
  D3DXMatrixIdentity(&out);
  if (arcAngle.Value() == 0) return out;
  const D3DXVECTOR3 c0 = quad.corners[0].Value(), c3 = quad.corners[3].Value();
  const bool up = arcDirection.Value() != 0;
  // The radius at which the arc's length equals the text's width: width 200 and angle 90 give
  // about 127.3.
  float r = FiniteOrZero((c3.x - c0.x) / (static_cast<float>(arcAngle.Value()) * 0.017453292f));
  if (!up) r = -r;
  // A zero or non-finite width gives r = 0, and the letters stay straight.
  if (r == 0) return out;
  const float lx = Centre(letterQuads[static_cast<size_t>(i)]).x, cx = Centre(quad).x;
  // The letter's angle along the arc, from its distance to the text centre.
  const float theta = (lx - cx) / r;
  D3DXMATRIX turn, move;
  // The turn is about the letter's point on the top edge (upward) or bottom edge, and the angle is
  // given in degrees.
  MatrixRotationAboutPoint(&turn, D3DXVECTOR3(lx, up ? c3.y : c0.y, 0), D3DXVECTOR3(0, 0, 1),
                           -theta * 360 / 6.2831855f);
  // With r ≈ 127.3 and θ = 0.5, the letter moves by r·sin θ - 63.66 ≈ -2.6 across and r(1 - cos θ)
  // ≈ 15.6 down.
  D3DXMatrixTranslation(&move, r * std::sin(theta) + cx - lx, -(r - r * std::cos(theta)), 0);
  return turn * move;
}

void QXI_3DTex::Update(float time) {
  // A motion speed of 0 holds the clock at 0, which leaves every motion mode at rest.
  if (motionSpeed.Value() != 0) {
    motionStep = ClockStep(motionLast, time) * motionSpeed.ScaledValue();
    motionLocal += motionStep;
  } else {
    motionLast = motionLocal = 0;
  }
  // The motion is applied after the base matrix, matching the pivot MotionMatrix works out in base
  // space.
  objectMatrix = BaseMatrix() * MotionMatrix();

  // The letter clock always runs; its speed scales every step.
  letterStep = ClockStep(letterLast, time) * letterSpeed.ScaledValue();
  letterLocal += letterStep;
  // The period is measured in letter-clock units, so it is multiplied by the letter speed.
  const float period = letterPeriod.ScaledValue() * letterSpeed.ScaledValue();
  for (size_t i = 0; i < letterMatrices.size(); ++i) {
    // Each letter lags its neighbour by the letter delay.
    float ti = letterLocal - static_cast<float>(i) * letterDelay.ScaledValue();
    if (letterPeriodic.Value() == 1) {
      if (period > 0) {
        // Wraps ti into [0, period); a negative ti wraps too. For example, ti -0.5 with period 3
        // gives 2.5.
        ti = Fraction(ti / period) * period;
        // A letter animates through one unit and then rests until the period ends: period 3 and ti
        // 6.4 give 0.4, while ti 7.5 gives 1.5, which rests at 0.
        if (ti > 1 || ti < 0) ti = 0;
      } else {
        // A periodic text whose period is 0 keeps every letter at rest.
        ti = 0;
      }
    }
    // The letter's animation comes first, then the arc's bend, both before objectMatrix.
    letterMatrices[i] = LetterMatrix(static_cast<int>(i), ti) * ArcMatrix(static_cast<int>(i));
  }
}

void QXI_3DTex::Draw(DS_ABRender&) {
  IDirect3DDevice9* device = CurrentDevice();
  const SceneContext* context = SceneContext::Current();
  if (!device || !context) return;
  // Texture stage 0 multiplies the texture by the lit diffuse colour; no texture is bound below.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  for (D3DRENDERSTATETYPE state : {D3DRS_NORMALIZENORMALS, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE,
                                   D3DRS_DITHERENABLE, D3DRS_SPECULARENABLE, D3DRS_LIGHTING})
    device->SetRenderState(state, TRUE);
  // A grey ambient from the low byte: a level of 0x40 gives 0x40404040.
  const DWORD level = light.ambient.Value() & 0xFF;
  device->SetRenderState(D3DRS_AMBIENT, level * 0x01010101u);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

  D3DLIGHT9 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {1, 1, 1, 1};
  sun.Direction = light.GetDirection();
  device->SetLight(0, &sun);
  device->LightEnable(0, TRUE);

  const COLORREF colour = params.fontColour.Value();
  D3DMATERIAL9 material{};
  // The material takes the font colour, fully opaque, for both diffuse and ambient.
  material.Diffuse = {GetRValue(colour) / 255.0f, GetGValue(colour) / 255.0f, GetBValue(colour) / 255.0f, 1};
  material.Ambient = material.Diffuse;
  device->SetMaterial(&material);
  device->SetTransform(D3DTS_VIEW, &context->View());
  device->SetTransform(D3DTS_PROJECTION, &context->Projection());

  // Off-screen targets have no depth surface to clear.
  IDirect3DSurface9* depthSurface = nullptr;
  // GetDepthStencilSurface adds a reference, which is released at once.
  if (SUCCEEDED(device->GetDepthStencilSurface(&depthSurface)) && depthSurface) {
    depthSurface->Release();
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  }
  device->SetTexture(0, nullptr);

  if (mesh) {
    for (size_t i = 0; i < letterMatrices.size(); ++i) {
      D3DXMATRIX world;
      context->MakeWorldMatrix(&world, letterMatrices[i] * objectMatrix);
      device->SetTransform(D3DTS_WORLD, &world);
      // Subset 0 is skipped, so letter i draws subset i + 1.
      mesh->DrawSubset(static_cast<DWORD>(i + 1));
    }
  }
  // Only lighting, culling and the depth test are put back to off; the other states set above stay
  // as they are.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
}
