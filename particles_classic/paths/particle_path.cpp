/*
 * Holds two path-driven emitters. QXI_ParticlePath sends particles from the path's first point,
 * each with a sideways band on value 6 shaped by a wobble and two ramps, and a path tracker as its
 * control routine. Its count follows the timeline's value, capped by room in the live list.
 * QXI_ParticleTrace walks a tracker along the path once per timeline cycle, dropping scattered
 * particles at even spacing that fly out from the path. Both rebuild the path at Attach and use
 * one buffer.
 */
#include "particles_classic/paths/particle_path.h"

#include <cmath>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/routines/path_routines.h"
#include "particles_classic/routines/value_routines.h"
#include "particles_classic/system/particle_orientation.h"
#include "particles_classic/system/particle_system_mech.h"

// ---- QXI_ParticlePath --------------------------------------------------------------------------

bool QXI_ParticlePath::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ParticlePath", kVersion);
  path.Save(archive);
  // Load reads these fields back in the same order.
  archive->WriteUInt(rate.rate.Value());
  archive->WriteUInt(speed.Value());
  archive->WriteUInt(speedSpread.Value());
  archive->WriteUInt(width.Value());
  archive->WriteLong(noiseWobble.Value());
  for (const UINTSclaleTo<float>* p : {&wobbleFrequency, &startWidth, &endWidth, &startRamp, &endRampStart}) {
    archive->WriteUInt(p->Value());
  }
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_ParticlePath::Load(DS_IOF_Archive& archive, int version) {
  path.Load(archive);
  LoadParam(archive, rate.rate);
  LoadParam(archive, speed);
  LoadParam(archive, speedSpread);
  archive->ReadUInt(width.Value());
  ReadLongValue(archive, noiseWobble.Value());
  for (UINTSclaleTo<float>* p : {&wobbleFrequency, &startWidth, &endWidth, &startRamp, &endRampStart}) {
    LoadParam(archive, *p);
  }
  LoadBasePart(archive);
}

void QXI_ParticlePath::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticleSystemCtrl::Attach(owner);
  if (owner) owner->ResizeBuffers(1);
  path.Rebuild();
}

float QXI_ParticlePath::PreRunTime() const {
  const float s = speed.ScaledValue();
  // Example: a path of length 400 at speed 50 gives 8 seconds. A speed of zero or less gives 0.
  return s > 0 ? path.GetLength() / s : 0.0f;
}

void QXI_ParticlePath::SetUpParticle(ClassicParticle& p) {
  const float frequency = wobbleFrequency.ScaledValue();
  // In noise mode, value 6 starts at 1 and the Perlin routine varies it. Otherwise it starts at
  // random in [-0.5, 0.5), and factor 6 is set now from the cosine at the particle's age, so the
  // harmonic is in phase from the first frame.
  if (noiseWobble.Value() != 0) {
    p.values[6] = 1;
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Perlin(p, 6, 1, 0, frequency)), false);
  } else {
    p.values[6] = Random01() - 0.5f;
    const float sign = RandomSign();
    const float phase = Random01() * kTwoPi;
    p.factors[6] *= std::cos(p.values[0] * sign * frequency + phase);
    p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Harmonic(6, phase, 0, sign * frequency, 1)), false);
  }
  const float length = path.GetLength();
  // Without a gap between the two ramps, the ramps use 0 in place of the start and end widths. The
  // ramp bounds are fractions of the path length.
  const bool tapered = endRampStart.Value() > startRamp.Value();
  const float w0 = tapered ? startWidth.ScaledValue() : 0.0f;
  const float w1 = tapered ? endWidth.ScaledValue() : 0.0f;
  p.AddRoutine(
      DS_SafePtr<InnerParticleRoutine>(new IPR_IncrementM(6, w0, 1, 0, startRamp.ScaledValue() * length)),
      false);
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(
                   new IPR_IncrementM(6, 1, w1, endRampStart.ScaledValue() * length, length)),
               false);
  params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(
                             new IPR_PathTracker(path, speed, width, speedSpread.ScaledValue())));
}

ParticleList QXI_ParticlePath::EmitParticles(float step) {
  // A path with one point or none gives nothing to run along.
  if (path.GetPointCount() <= 1) return {};
  const QXI_Timing* timeline = timing.Current();
  // Without a timeline, the rate sees zero elapsed time.
  const int due = rate.GetCount(step * (timeline ? timeline->GetValue() : 0.0f));
  const size_t room = LiveRoom(particles);
  const int n = static_cast<size_t>(due) < room ? due : static_cast<int>(room);
  const D3DXVECTOR3 start = path.GetPoint(0)->Value();
  for (int i = 0; i < n; ++i) {
    ClassicParticle& p = *AppendNewParticle(particles, start);
    SetUpParticle(p);
    // Each new particle is stepped by its share of the frame, so particles spread along the path
    // instead of bunching at the start. With due 4 and step 0.1 they get 0, 0.025, 0.05 and 0.075.
    // n never exceeds due, so the division only runs when due is positive.
    p.Update(static_cast<float>(i) * step / static_cast<float>(due));
  }
  // Particles go straight into the live list, so the returned batch is empty.
  return {};
}

// ---- QXI_ParticleTrace -------------------------------------------------------------------------

QXI_ParticleTrace::QXI_ParticleTrace() : walker(path.CreateTracker()) {}

bool QXI_ParticleTrace::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ParticleTrace", kVersion);
  path.Save(archive);
  archive->WriteUInt(pointCount.Value());
  archive->WriteUInt(lifetime.Value());
  archive->WriteUInt(scatter.Value());
  archive->WriteUInt(speed.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_ParticleTrace::Load(DS_IOF_Archive& archive, int version) {
  path.Load(archive);
  archive->ReadUInt(pointCount.Value());
  LoadParam(archive, lifetime);
  archive->ReadUInt(scatter.Value());
  LoadParam(archive, speed);
  LoadBasePart(archive);
}

void QXI_ParticleTrace::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticleSystemCtrl::Attach(owner);
  if (owner) owner->ResizeBuffers(1);
  path.Rebuild();
  // The walker is made again after Rebuild so that it follows the rebuilt path.
  walker = path.CreateTracker();
}

ParticleList QXI_ParticleTrace::EmitParticles(float step) {
  const QXI_Timing* timeline = timing.Current();
  Trace(step, timeline ? timeline->GetState() : 0, timeline ? timeline->GetCycleLength() : 0.0f);
  return {};
}

void QXI_ParticleTrace::Trace(float step, int state, float cycleLength) {
  const float length = path.GetLength();
  // A timeline state other than 0, a path without length, no cycle or fewer than two points
  // rewinds the walk. Clearing progress means the next valid run starts again from the first
  // point.
  if (state != 0 || !(length > 0) || !(cycleLength > 0) || pointCount.Value() < 2) {
    walker->Rewind();
    progress = 0;
    return;
  }
  D3DXVECTOR3 point, direction;
  // Zero progress marks a fresh walk, which starts with a drop at the first point.
  if (progress == 0) {
    walker->AdvanceOffset(point, direction, 0, 0);
    Drop(point, direction);
  }
  // One cycle covers the whole path in pointCount−1 gaps. Example: length 100, 11 points, a
  // 2-second cycle and step 0.1 give spacing 10 and +5 progress per step, so a drop falls every
  // second step.
  progress += length * step / cycleLength;
  const float spacing = length / static_cast<float>(pointCount.Value() - 1);
  // A spacing far below a step would drop without end: the drops of one step are bounded
  // and the spacings past the bound are walked at once.
  size_t drops = 0;
  while (progress > spacing && drops < kMaxLiveParticles) {
    walker->AdvanceOffset(point, direction, spacing, 0);
    Drop(point, direction);
    progress -= spacing;
    ++drops;
  }
  if (progress > spacing) {
    // Whole spacings are walked in one move without drops, leaving less than one spacing of
    // progress.
    const float skipped = std::floor(progress / spacing) * spacing;
    walker->AdvanceOffset(point, direction, skipped, 0);
    progress -= skipped;
  }
}

void QXI_ParticleTrace::Drop(const D3DXVECTOR3& point, const D3DXVECTOR3& direction) {
  // A full list takes no more: nothing is made only to be dropped.
  if (LiveRoom(particles) == 0) return;
  D3DXVECTOR3 offset;
  RandomVectorInAngleRange(&offset, static_cast<float>(scatter.Value()), 0, 360);
  ClassicParticle& p = *AppendNewParticle(particles, point + offset);
  params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(lifetime.ScaledValue())));
  const D3DXVECTOR3 d = NormaliseOrUnitX(direction);
  // Orientation 1 turns the particle along the path.
  if (params.orientation.Value() == 1) p.transform = p.transform * TurnAlong(d);
  D3DXMATRIX around;
  // The velocity (0,0,speed) is turned by a random angle about the path direction. The kinematic
  // routine then moves the particle by it.
  D3DXMatrixRotationAxis(&around, &d, D3DXToRadian(Random01() * 360.0f));
  const D3DXVECTOR3 out(0, 0, speed.ScaledValue());
  D3DXVec3TransformNormal(&p.velocity, &out, &around);
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
}
