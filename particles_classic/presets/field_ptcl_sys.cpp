/*
 * Keeps a fixed set of emitter points partly occupied. MissingCount sets the target as the floor
 * of slot count times fill, less the live particles, and EmitParticles tops the field up to that
 * target each step. Restart empties the field and, on a continuous timing only, refills it at
 * once. SetUp is the set-up both paths share: a constant-age lifetime, kinematic motion and a
 * random direction in the sector scaled by speed. Save and Load walk the fields in the same order,
 * then hand over to the base part.
 */
#include "particles_classic/presets/field_ptcl_sys.h"

#include <cmath>

#include "core/params/param_archive.h"
#include "particles_classic/presets/preset_frame.h"
#include "particles_classic/routines/life_routines.h"
#include "particles_classic/routines/motion_routines.h"

QXI_FieldPtclSys::QXI_FieldPtclSys(const QXI_FieldPtclSys& other)
    : QXI_ParticleSystemCtrl(other),
      lifetime(other.lifetime),
      fill(other.fill),
      points(other.points),
      direction(other.direction),
      speed(other.speed) {}

QXI_FieldPtclSys::~QXI_FieldPtclSys() { particles.clear(); }

bool QXI_FieldPtclSys::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_FieldPtclSys", kVersion);
  archive->WriteUInt(lifetime.Value());
  archive->WriteUInt(fill.Value());
  points.Save(archive);
  archive->WriteUInt(direction.Value());
  archive->WriteUInt(direction.spread.Value());
  archive->WriteUInt(speed.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_FieldPtclSys::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, lifetime);
  LoadParam(archive, fill);
  points.Load(archive);
  LoadParam(archive, static_cast<MediaParamTB<unsigned int>&>(direction));
  LoadParam(archive, direction.spread);
  LoadParam(archive, speed);
  LoadBasePart(archive);
}

void QXI_FieldPtclSys::Attach(QXI_ParticleSystemMech* owner) { AttachOneBuffer(*this, owner); }

int QXI_FieldPtclSys::MissingCount() const {
  // Example: 200 slots at a scaled fill of 0.25 give a target of 50; with 47 alive, 3.0 goes to
  // ClampCount, which also caps it at the room left in the live list.
  const float target = std::floor(static_cast<float>(points.slots.size()) * fill.ScaledValue());
  return ClampCount(target - static_cast<float>(particles.size()), LiveRoom(particles));
}

ParticleList QXI_FieldPtclSys::EmitParticles(float step) {
  const int n = MissingCount();
  // Nothing is made when the field is at or over its target, for instance after fill was lowered;
  // the surplus particles simply live out their lifetimes.
  if (n < 1) return ParticleList();
  // Particles topped up during play start at age 0, unlike those made by Restart.
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) { SetUp(*p, 0.0f); };
  ParticleList batch = points.CreateParticles(n, setUp);
  InsertBatch(batch, false);
  return batch;
}

void QXI_FieldPtclSys::Restart() {
  const bool fillNow = timing.Value() == kTimingContinuous;
  particles.clear();
  // Other timings start empty and fill through EmitParticles.
  if (!fillNow) return;
  auto setUp = [this](const DS_SafePtr<ClassicParticle>& p) {
    // Each particle gets a random age between 0 and the lifetime, so their deaths are spread out
    // and the field does not empty all at once after one lifetime.
    SetUp(*p, Random01() * lifetime.ScaledValue());
  };
  // MissingCount runs after the clear, so here it is the whole target, capped by the live room.
  ParticleList batch = points.CreateParticles(MissingCount(), setUp);
  InsertBatch(batch, false);
}

void QXI_FieldPtclSys::SetUp(ClassicParticle& p, float age) {
  params.InitParticle(p, DS_SafePtr<InnerParticleRoutine>(new IPR_ConstantAge(lifetime.ScaledValue())));
  p.values[0] = age;
  p.AddRoutine(DS_SafePtr<InnerParticleRoutine>(new IPR_Kinematic()), false);
  direction.RandomDirection(&p.velocity);
  p.velocity *= speed.ScaledValue();
}
