/*
 * Builds, each frame, a ribbon that swings sideways between a line's two end points, plus one head
 * particle that rides the ribbon's end, and saves and loads both the line and the ribbon settings.
 * SetupAxis turns the end points into a length, a unit direction and an in-plane normal. WavePoint
 * and WaveTangent evaluate the swing at a segment index and a time, and WriteWave walks them to
 * fill quads. Update writes the ribbon into buffer 0, then places the head and builds it into
 * buffer 1, and Draw renders both. Attach must run before Update, because it sizes the buffers,
 * sets the axis and makes the head.
 */
#include "particles_classic/lines/waving_line.h"

#include <cmath>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_classic/lines/line_ctrl.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/ab_render.h"

namespace {

// The head's lifetime in Attach, chosen so large that playback never reaches it.
constexpr float kEndless = 1e30f;

}  // namespace

// ---- DS_StraightLine ---------------------------------------------------------------------------

bool DS_StraightLine::Save(DS_IOF_Archive& archive) {
  // Start and end are written as three floats each, in x, y, z order. Load reads them back in the
  // same order with no block head, so the two methods must change together.
  archive.WriteBlockHead(L"DS_StraightLine", kVersion);
  for (const MediaParamT<D3DXVECTOR3>* point : {&start, &end}) {
    archive->WriteFloat(point->Value().x);
    archive->WriteFloat(point->Value().y);
    archive->WriteFloat(point->Value().z);
  }
  return QXI_ParticleSystemCtrl::Save(archive);
}

void DS_StraightLine::Load(DS_IOF_Archive& archive, int version) {
  for (MediaParamT<D3DXVECTOR3>* point : {&start, &end}) {
    archive->ReadFloat(point->Value().x);
    archive->ReadFloat(point->Value().y);
    archive->ReadFloat(point->Value().z);
  }
  // The base part comes last, matching Save, which ends with the base's own Save.
  LoadBasePart(archive);
}

// ---- QXI_WavingLine ------------------------------------------------------------------------------

QXI_WavingLine::QXI_WavingLine(const QXI_WavingLine& other)
    : DS_StraightLine(other),
      widthTaper(other.widthTaper),
      width(other.width),
      lineParams(other.lineParams),
      amplitude(other.amplitude),
      swing(other.swing),
      showHead(other.showHead),
      headAcross(other.headAcross),
      headAlong(other.headAlong),
      segments(other.segments),
      length(other.length),
      direction(other.direction),
      normal(other.normal),
      heads(other.heads) {}

// Fields are written in this order: width, taper, params version, shape name, params, amplitude,
// swing, head flag, head offsets, then the parent block. Load reads them in exactly this order.
bool QXI_WavingLine::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_WavingLine", kVersion);
  archive->WriteUInt(width.Value());
  widthTaper.Save(archive);
  archive->WriteLong(ParticleSystemParams::kVersion);
  archive->WriteWString(lineParams.shapeName.Value());
  lineParams.Save(archive);
  archive->WriteUInt(amplitude.Value());
  archive->WriteUInt(swing.Value());
  archive->WriteLong(showHead.Value());
  archive->WriteFloat(headAcross.Value());
  archive->WriteFloat(headAlong.Value());
  return DS_StraightLine::Save(archive);
}

void QXI_WavingLine::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, width);
  widthTaper.Load(archive);
  // Defaults to the current version. The value read tells lineParams.Load which layout is stored,
  // so older params blocks still load.
  long blockVersion = ParticleSystemParams::kVersion;
  archive->ReadLong(blockVersion);
  archive->ReadWString(lineParams.shapeName.Value());
  lineParams.Load(archive, blockVersion);
  archive->ReadUInt(amplitude.Value());
  LoadParam(archive, swing);
  ReadLongValue(archive, showHead.Value());
  archive->ReadFloat(headAcross.Value());
  archive->ReadFloat(headAlong.Value());
  // The parent block is read last, as Save wrote it. The lambda receives the parent's own stored
  // version.
  LoadParentPart(archive, [&](int parentVersion) { DS_StraightLine::Load(archive, parentVersion); });
}

int QXI_WavingLine::BackgroundCount() const {
  return LineStyle::BackgroundCount(lineParams, showHead.Value() != 0, params);
}

// For a start at (0,0,0) and an end at (3,4,0), length is 5, direction is (0.6,0.8,0) and normal
// is (-0.8,0.6,0). Coincident ends leave direction and normal zero instead of dividing by zero, so
// the ribbon has no sideways room.
void QXI_WavingLine::SetupAxis() {
  const D3DXVECTOR3 span = end.Value() - start.Value();
  length = D3DXVec3Length(&span);
  direction = length > 0 ? span / length : span;
  normal = D3DXVECTOR3(-direction.y, direction.x, 0);
}

// Buffer 0 holds the ribbon quads and buffer 1 holds the head. The heads list is cleared first, so
// attaching again still leaves a single head.
void QXI_WavingLine::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticleSystemCtrl::Attach(owner);
  if (owner) owner->ResizeBuffers(2);
  lineParams.LoadTextures();
  LineStyle::Prepare(lineParams, lineSurface);
  SetupAxis();
  heads.clear();
  DS_SafePtr<ClassicParticle>& head = AppendNewParticle(heads, end.Value());
  params.InitParticle(*head, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(kEndless)));
}

// u runs from 0 at the start to 1 at the end. Both the a1 term and the a2 term are zero at u=0, so
// the start stays fixed. The a2 term runs at 1.7 times the clock of a1, so the two motions drift
// out of step.
D3DXVECTOR3 QXI_WavingLine::WavePoint(int i, float time) const {
  const float u = static_cast<float>(i) / static_cast<float>(segments);
  const float a = static_cast<float>(amplitude.Value());
  const float a1 = std::sin(u * kPi / 2) * a * std::sin(time);
  const float a2 =
      (std::cos(u * kPi) - std::cos(u * 2 * kPi)) * 0.5f * a * swing.ScaledValue() * std::cos(time * 1.7f);
  return start.Value() + direction * (length * u) + normal * (a1 + a2);
}

// This is the derivative of WavePoint with respect to u: the straight part gives direction·length,
// and the sideways part gives the derivative of a1+a2 times the normal.
D3DXVECTOR3 QXI_WavingLine::WaveTangent(int i, float time) const {
  const float u = static_cast<float>(i) / static_cast<float>(segments);
  const float a = static_cast<float>(amplitude.Value());
  const float s = swing.ScaledValue();
  const float across =
      a * (kPi / 2) * std::cos(u * kPi / 2) * std::sin(time) -
      0.5f * a * s * (kPi * std::sin(u * kPi) - 2 * kPi * std::sin(u * 2 * kPi)) * std::cos(time * 1.7f);
  // A line of no length has no direction of its own: it lies along x.
  return NormaliseOrUnitX(direction * length + normal * across);
}

// The accumulator `walked` sums chord lengths. Once it passes the straight length, the point is
// pulled back along its tangent by the excess and the walk stops. Example: with length 10 and
// chords summing to 9.6 and then 10.3, the last point moves back 0.3 and i+1 quads are returned. A
// zero length stops after the first quad.
uint32_t QXI_WavingLine::WriteWave(DX_V::PCT* out, float time, D3DXVECTOR3& endPosition,
                                   D3DXVECTOR3& endTangent) const {
  const float w = width.ScaledValue();
  const float period = TexturePeriod(w, lineParams);
  const float opacity = static_cast<float>(lineParams.colours.transparency.ScaledValue()) / 255.0f;
  LinePoint prev;
  prev.position = WavePoint(0, time);
  prev.tangent = WaveTangent(0, time);
  SetEdges(prev, w * TaperOver(0, 1, widthTaper) * 0.5f);
  SetPointColour(prev, lineParams, opacity * TaperOver(0, 1, lineParams.opacityEnvelope));
  endPosition = prev.position;
  endTangent = prev.tangent;
  float walked = 0;
  for (int i = 0; i < segments; ++i) {
    LinePoint cur;
    cur.tangent = WaveTangent(i, time);
    cur.position = WavePoint(i + 1, time);
    const D3DXVECTOR3 step = cur.position - prev.position;
    walked += D3DXVec3Length(&step);
    const bool last = length <= 0 || walked > length;
    if (last) cur.position -= cur.tangent * (walked - length);
    // f is the fraction of the straight length walked so far, and it drives both tapers. The
    // clipped point is forced to 1 so that both tapers end exactly on it.
    const float f = last || length <= 0 ? 1.0f : walked / length;
    cur.v = TextureV(last ? length : walked, period);
    SetPointColour(cur, lineParams, opacity * Taper(f, lineParams.opacityEnvelope));
    // Each segment takes four vertices, so segment i starts at out + 4·i.
    if (out) BuildSegmentQuad(out + 4 * i, prev, cur, w * Taper(f, widthTaper));
    endPosition = cur.position;
    endTangent = cur.tangent;
    prev = cur;
    if (last) return static_cast<uint32_t>(i + 1);
  }
  return static_cast<uint32_t>(segments);
}

// The buffer is locked only once it holds at least `segments` quads, so WriteWave never writes
// past it.
void QXI_WavingLine::Update(float time) {
  speed.Advance(time);
  const float step = speed.step;
  const float swingTime = speed.clockTime;
  D3DXVECTOR3 endPosition = end.Value(), endTangent(1, 0, 0);
  uint32_t written = 0;
  bool drawn = false;
  if (mech && mech->BufferCount() >= 2) {
    const uint32_t n = static_cast<uint32_t>(segments);
    mech->FillBuffer(0, n);
    if (mech->QuadCount(0) >= n) {
      drawn = mech->LockBuffer(
          0, n, [&](DX_V::PCT* out) { written = WriteWave(out, swingTime, endPosition, endTangent); });
    }
    // The written count can be below `segments` when the swing clipped the ribbon early.
    if (drawn) mech->SetQuadCount(0, written);
  }
  // The head follows the ribbon's end even when the ribbon cannot be drawn.
  if (!drawn) WriteWave(nullptr, swingTime, endPosition, endTangent);
  params.AdvanceTime(time);
  // The head ages and runs its routines; the system emits nothing else.
  AdvanceParticleList(heads, step);
  if (heads.empty()) return;
  ClassicParticle& head = *heads.front();
  // The angle is in degrees and negated: a start angle of 90 turns the head by −π/2 about z.
  D3DXMatrixRotationZ(&head.transform, -static_cast<float>(params.startAngle.Value()) * kPi / 180.0f);
  head.values[3] = params.spinDirection.Value() == 1 ? -1.0f : 1.0f;
  head.velocity = endTangent;
  // The head is offset from the ribbon's end by headAcross along the tangent's left normal and by
  // headAlong along the tangent.
  head.position = endPosition + headAcross.Value() * D3DXVECTOR3(-endTangent.y, endTangent.x, 0) +
                  headAlong.Value() * endTangent;
  if (mech) params.BuildParticleQuads(heads, *mech, 1);
}

// The ribbon is drawn before the head, and both calls advance the same pass counter.
void QXI_WavingLine::Draw(DS_ABRender& renderer, int& pass) {
  if (!mech) return;
  LineStyle::Draw(lineParams, *mech, 0, lineSurface, renderer, pass);
  LineStyle::DrawHead(params, showHead.Value() != 0, *mech, 1, renderer, pass);
}
