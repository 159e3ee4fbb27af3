/*
 * Feeds a trail from a list of source particles. Step moves the embedded emitter onto each
 * source's drawn centre, emits into the front of `particles` with PrepareParticle setting each new
 * particle up, then ages the whole trail. Save and Load keep a versioned layout that embeds the
 * particle block.
 */
#include "particles_classic/system/particle_tracer.h"

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"
#include "particles_classic/system/particle_system_ctrl.h"

D3DXVECTOR3 DrawnCentre(const ClassicParticle& p) {
  return p.position + p.factors[4] * p.direction + p.factors[5] * p.normal;
}

// The emitter is built fresh and takes only its point, diameter and rate; `params` follows its own
// copy rule, so nothing loaded comes along.
QXI_ParticleTracer::QXI_ParticleTracer(const QXI_ParticleTracer& other)
    : params(other.params),
      lifetime(other.lifetime),
      spreadFactor(other.spreadFactor),
      driftSpeed(other.driftSpeed),
      particles(other.particles) {
  emitter.geometry.point.Set(other.emitter.geometry.point.Value());
  emitter.geometry.diameter = other.emitter.geometry.diameter;
  emitter.counter.rate.Set(other.emitter.counter.rate.Value());
}

void QXI_ParticleTracer::Step(const ParticleList& sources, float a, float step) {
  if (lifetime.ScaledValue() > 0) {
    for (const DS_SafePtr<ClassicParticle>& q : sources) {
      const D3DXVECTOR3 centre = DrawnCentre(*q);
      emitter.geometry.point.Set(centre);
      emitter.geometry.diameter = spreadFactor.ScaledValue() * a * q->values[1];
      auto setUp = [&](const DS_SafePtr<ClassicParticle>& p) { PrepareParticle(*p, centre, a); };
      ParticleList batch = emitter.Emit(step, LiveRoom(particles), setUp);
      // New particles go to the front, ahead of older ones; LiveRoom caps each batch by the room
      // left in the trail.
      particles.splice(particles.begin(), batch);
    }
  }
  AdvanceParticleList(particles, step);
}

void QXI_ParticleTracer::PrepareParticle(ClassicParticle& p, const D3DXVECTOR3& centre, float a) {
  const float life = lifetime.ScaledValue();
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
  params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(life)));
  const float drift = driftSpeed.ScaledValue();
  if (drift > 0) {
    const float length = RandomInRange(0.0f, a);
    RandomVectorInAngleRange(&p.velocity, length, 0.0f, 360.0f);
    p.velocity.z = 0;
  } else {
    p.velocity = DrawnCentre(p) - centre;
  }
  // Over its life a particle moves drift times the vector set above. With the outward offset and
  // drift -1 it ends on the source centre; drift 0 leaves it still. Step calls this only with a
  // positive lifetime.
  p.velocity *= drift / life;
  p.values[2] = 0;
}

void QXI_ParticleTracer::Save(DS_IOF_Archive& archive) const {
  archive->WriteLong(kVersion);
  archive->WriteLong(ParticleSystemParams::kVersion);
  archive->WriteWString(params.shapeName.Value());
  params.Save(archive);
  archive->WriteUInt(emitter.counter.rate.Value());
  archive->WriteUInt(lifetime.Value());
  archive->WriteUInt(spreadFactor.Value());
  archive->WriteUInt(driftSpeed.Value());
}

void QXI_ParticleTracer::Load(DS_IOF_Archive& archive) {
  long version = kVersion;
  archive->ReadLong(version);
  if (version > 1) {
    long blockVersion = ParticleSystemParams::kVersion;
    archive->ReadLong(blockVersion);
    archive->ReadWString(params.shapeName.Value());
    params.Load(archive, blockVersion);
  }
  LoadParam(archive, emitter.counter.rate);
  LoadParam(archive, lifetime);
  // Before version 2 the base size sat here, between lifetime and spread.
  if (version < 2) archive->ReadUInt(params.size.Value());
  LoadParam(archive, spreadFactor);
  LoadParam(archive, driftSpeed);
  // Versions below 4 stored a long that is read past, and always had gravity.
  if (version < 4) {
    long dropped = 0;
    archive->ReadLong(dropped);
    params.flags |= ParticleSystemParams::kGravity;
  }
  if (version < 3) {
    params.sizeEnvelope.startFraction.Set(0);
    params.sizeEnvelope.endFraction.Set(0);
    params.opacityEnvelope.startFraction.Set(10);
    params.opacityEnvelope.endFraction.Set(0);
  }
}
