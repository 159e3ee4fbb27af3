/*
 * Fires shots along a sampled path. Each emitted particle rides the path with a sideways wave. A
 * Shot pairs that particle with a head and a tail particle that wave the same way, and the ribbon
 * between the two is drawn with its width and opacity tapered over tailLength. Update advances the
 * clocks, emits, writes the particles into buffer 0, advances the shots and drops those that have
 * finished, then writes every shot's ribbon into buffer 1. All path-point routines read one shared
 * CurveTracker, which ResetTracker rebuilds.
 */
#include "particles_classic/lines/shooting_line.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_classic/lines/line_ctrl.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/path_routines.h"
#include "particles_classic/routines/value_routines.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/ab_render.h"

namespace {

// This is the head's distance limit, set so that no path reaches it. Shots are removed in
// AdvanceShots instead.
constexpr float kEndless = 1e30f;

}  // namespace

QXI_ShootingLine::QXI_ShootingLine() : tracker(DS_SafePtr<CurveTracker>::Create(samples)) {}

// The copy's tracker reads the copy's own samples.
QXI_ShootingLine::QXI_ShootingLine(const QXI_ShootingLine& other)
    : QXI_ParticleSystemCtrl(other),
      path(other.path),
      lineParams(other.lineParams),
      counter(other.counter),
      speed(other.speed),
      waveAmplitude(other.waveAmplitude),
      tailLength(other.tailLength),
      widthTaper(other.widthTaper),
      width(other.width),
      waveFrequency(other.waveFrequency),
      showHeads(other.showHeads),
      spareA(other.spareA),
      spareB(other.spareB),
      samples(other.samples),
      tracker(DS_SafePtr<CurveTracker>::Create(samples)),
      shots(other.shots) {}

// ---- archive ---------------------------------------------------------------------------------

bool QXI_ShootingLine::Save(DS_IOF_Archive& archive) {
  // The order is: block head, path, the block's version, shape name and block, the interval pair,
  // the wave, tail and width settings, the taper, showHeads, the two spare floats, and then the
  // base part. Load mirrors this order.
  archive.WriteBlockHead(L"QXI_ShootingLine", kVersion);
  path.Save(archive);
  archive->WriteLong(ParticleSystemParams::kVersion);
  archive->WriteWString(lineParams.shapeName.Value());
  lineParams.Save(archive);
  archive->WriteFloat(counter.minInterval.Value());
  archive->WriteFloat(counter.maxInterval.Value());
  archive->WriteUInt(speed.Value());
  archive->WriteUInt(waveAmplitude.Value());
  archive->WriteUInt(tailLength.Value());
  archive->WriteUInt(width.Value());
  widthTaper.Save(archive);
  archive->WriteUInt(waveFrequency.Value());
  archive->WriteLong(showHeads.Value());
  archive->WriteFloat(spareA.Value());
  archive->WriteFloat(spareB.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_ShootingLine::Load(DS_IOF_Archive& archive, int version) {
  path.Load(archive);
  long blockVersion = ParticleSystemParams::kVersion;
  archive->ReadLong(blockVersion);
  archive->ReadWString(lineParams.shapeName.Value());
  lineParams.Load(archive, blockVersion);
  archive->ReadFloat(counter.minInterval.Value());
  archive->ReadFloat(counter.maxInterval.Value());
  LoadParam(archive, speed);
  archive->ReadUInt(waveAmplitude.Value());
  archive->ReadUInt(tailLength.Value());
  LoadParam(archive, width);
  widthTaper.Load(archive);
  LoadParam(archive, waveFrequency);
  ReadLongValue(archive, showHeads.Value());
  archive->ReadFloat(spareA.Value());
  archive->ReadFloat(spareB.Value());
  LoadBasePart(archive);
  // As in QXI_LineCtrl, an old layout held the ribbon's style in the base block, so the two blocks
  // are exchanged.
  if (version <= 1 && !archive->Ended()) SwapLineBlocks(lineParams, params);
}

bool QXI_Tears::Save(DS_IOF_Archive& archive) {
  // The QXI_Tears block only wraps the shooting line's block.
  archive.WriteBlockHead(L"QXI_Tears", kVersion);
  return QXI_ShootingLine::Save(archive);
}

void QXI_Tears::Load(DS_IOF_Archive& archive, int version) {
  // QXI_ShootingLine::Load receives the version stored with its own block.
  LoadParentPart(archive, [&](int parentVersion) { QXI_ShootingLine::Load(archive, parentVersion); });
}

// ---- run time ----------------------------------------------------------------------------------

int QXI_ShootingLine::BackgroundCount() const {
  // The base block `params` draws the emitted particles as heads.
  return LineStyle::BackgroundCount(lineParams, showHeads.Value() != 0, params);
}

float QXI_ShootingLine::SampledLength() const {
  // The length ends at the second-to-last sample's cumulative distance. For example, with 3
  // samples it is samples[1].cumulative. With fewer than 2 samples it is 0.
  return samples.size() < 2 ? 0.0f : samples[samples.size() - 2].cumulative;
}

float QXI_ShootingLine::PreRunTime() const {
  const float s = speed.ScaledValue();
  // A speed of 0 gives no pre-run time instead of dividing by zero.
  return s > 0 ? path.GetLength() / s : 0.0f;
}

void QXI_ShootingLine::Restart() {
  // Any timing other than continuous starts empty.
  if (timing.Value() != kTimingContinuous) {
    particles.clear();
    shots.clear();
    return;
  }
  // Continuous timing pre-runs in steps of 0.1 s. Each step emits and moves every head. PreRun is
  // given the count of live particles plus shots.
  PreRun(
      [this] {
        Emit(0.1f);
        for (Shot& shot : shots) shot.head->Update(0.1f);
      },
      [this] { return particles.size() + shots.size(); });
}

void QXI_ShootingLine::ResetTracker() {
  tracker = DS_SafePtr<CurveTracker>::Create(samples);
  // The samples are refilled without reversal, whatever reversePath the other lines use.
  path.SampleSpline(samples, kSamplesPerSegment, false);
}

void QXI_ShootingLine::Attach(QXI_ParticleSystemMech* owner) {
  // The order is: base Attach, two buffers, textures, multiply surface, path rebuild, then new
  // samples and tracker.
  QXI_ParticleSystemCtrl::Attach(owner);
  if (owner) owner->ResizeBuffers(2);
  lineParams.LoadTextures();
  LineStyle::Prepare(lineParams, lineSurface);
  path.Rebuild();
  ResetTracker();
}

void QXI_ShootingLine::AddWave(ClassicParticle& p, float phase) const {
  const float frequency = waveFrequency.ScaledValue();
  // The harmonic routine drives slot 6 at the given phase and frequency. The factor is multiplied
  // right away by the cosine at the particle's current values[0], so the wave starts in phase.
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Harmonic(6, phase, 0, frequency, 1.0f)), false);
  p.factors[6] *= std::cos(p.values[0] * frequency + phase);
}

ParticleList QXI_ShootingLine::EmitParticles(float step) {
  ParticleList batch;
  // A path with fewer than 2 points emits nothing.
  if (path.GetPointCount() < 2) return batch;
  const QXI_Timing* timeline = timing.Current();
  // The counter is given the step scaled by the timeline's value, so a value of 0, or no timeline
  // at all, emits nothing.
  const int due = counter.GetCount(step * (timeline ? timeline->GetValue() : 0.0f));
  // Clamping shots.size() to kMaxShots keeps the unsigned subtraction from wrapping. For example,
  // 3 due with room for 2 gives 2 shots.
  const size_t room = std::min(LiveRoom(particles), kMaxShots - std::min(shots.size(), kMaxShots));
  const int n = static_cast<size_t>(due) < room ? due : static_cast<int>(room);
  const D3DXVECTOR3 start = path.GetPoint(0)->Value();
  for (int i = 0; i < n; ++i) {
    DS_SafePtr<ClassicParticle>& held = AppendNewParticle(batch, start);
    ClassicParticle& p = *held;
    const float phase = Random01() * kTwoPi;
    // This one random side in -1..1 is copied to the head and the tail, so all three points wave
    // on the same side by the same share of the amplitude.
    p.values[6] = Random01() * 2 - 1;
    params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstPath(path, speed)));
    AddWave(p, phase);
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_PathPoint(waveAmplitude, tracker)), false);
    Shot shot;
    shot.phase = phase;
    shot.head = DS_SafePtr<ClassicParticle>::Create(D3DXVECTOR3(0, 0, 0));
    shot.tail = DS_SafePtr<ClassicParticle>::Create(D3DXVECTOR3(0, 0, 0));
    for (ClassicParticle* end : {shot.head.Get(), shot.tail.Get()}) {
      end->values[6] = p.values[6];
      AddWave(*end, phase);
      end->AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_PathPoint(waveAmplitude, tracker)), false);
    }
    // Only the head gets this control routine. The tail's distance is set from the head's in
    // AdvanceShots.
    shot.head->SetControlRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_ConstDistance(kEndless, speed)));
    shot.particle = held;
    shots.push_back(shot);
    // The new particle is advanced at once by the step it was emitted in.
    p.Update(step);
  }
  // The shot's particle is drawn with the other particles: it joins the live list.
  InsertBatch(batch, false);
  return batch;
}

uint32_t QXI_ShootingLine::AdvanceShots(float step) {
  const float length = SampledLength();
  const float tail = static_cast<float>(tailLength.Value());
  // Only the emitted particle's list still holds it while it lives.
  const bool moving = speed.ScaledValue() > 0;
  uint64_t quads = 0;
  size_t kept = 0;
  for (Shot& shot : shots) {
    shot.head->Update(step);
    // For example, a head at 120 with a tail length of 50 puts the tail at 70. A head at 30 puts
    // the tail at 0.
    const float tailDistance = std::max(shot.head->values[0] - tail, 0.0f);
    // A shot ends once its tail passes the sampled length. With a speed of 0, it ends when nothing
    // but the shot still holds its particle.
    if (tailDistance > length || (!moving && shot.particle.RefCount() <= 1)) continue;
    shot.tail->values[0] = tailDistance;
    shot.tail->Update(step);
    // Quads per shot are head.pathIndex - tail.pathIndex + 1, and at least 1. For example, a tail
    // at index 4 and a head at index 9 give 5 inner segments plus the end quad, 6 in all, which is
    // what WriteRibbons writes.
    quads += static_cast<uint64_t>(std::max(1, 1 + shot.head->pathIndex - shot.tail->pathIndex));
    // Kept shots move down in place and keep their order. A shot already in its own slot is not
    // copied onto itself.
    if (&shots[kept] != &shot) shots[kept] = shot;
    ++kept;
  }
  shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(kept), shots.end());
  // The sum is taken in 64 bits and then capped at kMaxQuads.
  return static_cast<uint32_t>(std::min<uint64_t>(quads, kMaxQuads));
}

float QXI_ShootingLine::WidthAt(float distance, float headDistance) const {
  const float tail = static_cast<float>(tailLength.Value());
  // f is 1 at the head and 0 at the tail. For example, with a tail of 50, a head at 120 and a
  // distance of 95, f is 0.5.
  const float f = tail > 0 ? 1 - (headDistance - distance) / tail : 1.0f;
  return width.ScaledValue() * (tail > 0 ? Taper(f, widthTaper) : 1.0f);
}

LinePoint QXI_ShootingLine::MakeLinePoint(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity,
                                          float distance, float headDistance) const {
  LinePoint point;
  point.position = position;
  point.tangent = NormaliseOrUnitX(velocity);
  const float tail = static_cast<float>(tailLength.Value());
  // The fade uses the same head-to-tail fraction as WidthAt, but run through the block's opacity
  // envelope.
  const float fade =
      tail > 0 ? Taper(1 - (headDistance - distance) / tail, lineParams.opacityEnvelope) : 1.0f;
  SetPointColour(point, lineParams, lineParams.colours.transparency.ScaledValue() * fade / 255.0f);
  point.v = TextureV(distance, TexturePeriod(width.ScaledValue(), lineParams));
  return point;
}

uint32_t QXI_ShootingLine::WriteRibbons(DX_V::PCT* out, uint32_t room) const {
  // For each shot the ribbon starts at the tail, passes each sample up to the head's index, and
  // ends at the head or at the path's end. Writing stops as soon as `room` quads are written.
  const float length = SampledLength();
  const int last = static_cast<int>(samples.size()) - 1;
  const float amplitude = static_cast<float>(waveAmplitude.Value());
  const float frequency = waveFrequency.ScaledValue();
  uint32_t written = 0;
  for (const Shot& shot : shots) {
    if (written >= room) break;
    const ClassicParticle& head = *shot.head;
    const ClassicParticle& tail = *shot.tail;
    const float headDistance = head.values[0];
    LinePoint prev = MakeLinePoint(tail.position, tail.velocity, tail.values[0], headDistance);
    // The walker stands on each sample between the ends, waving as the ends do.
    for (int index = tail.pathIndex + 1; index <= head.pathIndex && written < room; ++index) {
      // A sample's distance is the cumulative distance of the sample before it. It is 0 at index 0
      // or below and the sampled length past the last but one.
      const float distance = index <= 0 ? 0.0f : (index > last - 1 ? length : samples[index - 1].cumulative);
      // The sideways offset is the same cosine that AddWave gives the ends, so the inner points
      // wave together with the ends.
      const float side = tail.values[6] * std::cos(distance * frequency + shot.phase) * amplitude;
      D3DXVECTOR3 position, direction;
      tracker->SampleAt(index, position, direction, side);
      LinePoint cur = MakeLinePoint(position, direction, distance, headDistance);
      // The tail's edges are only set on the first segment. They are square to the line from the
      // tail to the first sample and use the width at the tail.
      if (prev.edgesSet == 0) {
        const D3DXVECTOR3 d = NormaliseOrUnitX(cur.position - prev.position);
        const float h = WidthAt(tail.values[0], headDistance) * 0.5f;
        prev.edgeA = prev.position + h * D3DXVECTOR3(-d.y, d.x, 0);
        prev.edgeB = prev.position - h * D3DXVECTOR3(-d.y, d.x, 0);
        prev.edgesSet = 1.0f;
      }
      BuildShotSegmentQuad(out + 4 * written++, prev, cur, WidthAt(distance, headDistance));
      prev = cur;
    }
    if (written >= room) break;
    LinePoint end;
    float endDistance = headDistance;
    // A head past the sampled length is clamped to the last sample, at the path's length.
    if (headDistance >= length) {
      endDistance = length;
      const float side = tail.values[6] * std::cos(length * frequency + shot.phase) * amplitude;
      D3DXVECTOR3 position, direction;
      tracker->SampleAt(last, position, direction, side);
      end = MakeLinePoint(position, direction, length, headDistance);
    } else {
      end = MakeLinePoint(head.position, head.velocity, headDistance, headDistance);
    }
    // When there are no inner samples, the tail's edges come from its own tangent.
    if (prev.edgesSet == 0) SetEdges(prev, WidthAt(tail.values[0], headDistance) * 0.5f);
    BuildShotEndQuad(out + 4 * written++, prev, end, WidthAt(endDistance, headDistance));
  }
  return written;
}

void QXI_ShootingLine::Update(float time) {
  // Only the base class's clock is advanced, and its step paces emission and every shot.
  QXI_ParticleSystemCtrl::speed.Advance(time);
  const float step = QXI_ParticleSystemCtrl::speed.step;
  params.AdvanceTime(time);
  Emit(step);
  // Particles go into buffer 0 only when there is a mech, but the shots below advance either way.
  if (mech) params.BuildParticleQuads(particles, *mech, 0);
  const uint32_t n = AdvanceShots(step);
  if (!mech || mech->BufferCount() < 2) return;
  // Buffer 1 is sized to the capped count. The count is replaced by what was written only when the
  // lock succeeds.
  mech->FillBuffer(1, n);
  const uint32_t room = mech->QuadCount(1);
  uint32_t written = 0;
  if (mech->LockBuffer(1, room, [&](DX_V::PCT* out) { written = WriteRibbons(out, room); }))
    mech->SetQuadCount(1, written);
}

void QXI_ShootingLine::Draw(DS_ABRender& renderer, int& pass) {
  if (!mech) return;
  // The ribbons come from buffer 1 and the particles from buffer 0, the opposite of QXI_LineCtrl.
  LineStyle::Draw(lineParams, *mech, 1, lineSurface, renderer, pass);
  LineStyle::DrawHead(params, showHeads.Value() != 0, *mech, 0, renderer, pass);
}
