/*
 * Emits particles over time from parent particles. Emit turns each parent into a SourceRecord.
 * Every Update, the records advance through alternating on and off phases and gather Rate() times
 * their on-time into an accumulator; EmitOne then spends each whole unit on a new held particle,
 * which LifeLimit gives a max-age transform and SourceFig also a motion-law start. The lattice
 * spends the units on LatticeRecords instead, and each record releases one particle per grid cell
 * as its elapsed time passes that cell's delay. Records leave when their parent is gone or dead.
 */
#include "particles_nodes/physics/emitting_physics.h"

#include <cmath>

#include "core/params/param_archive.h"
#include "particles_nodes/keep_in_order.h"
#include "particles_nodes/transforms/life_transforms.h"

// Shared by the block version 1 readers of the figure source and the lattice; when nothing is
// read, the shape is left as it was.
void ReadLegacyShape(DS_IOF_Archive& archive, QXI_PtclSys_Physics& physics) {
  std::unique_ptr<QXI_VGeom2D> read = QXI_VGeom2D::ReadByClassName(archive);
  if (read) physics.shape.SetNew(read.release());
}

// ---- life limit

QXI_PtclSysPhys_LifeLimit::QXI_PtclSysPhys_LifeLimit() {
  lifetime.base.SetScale(0.1f);
  lifetime.base.Set(10);
}

void QXI_PtclSysPhys_LifeLimit::OnParticleCreated(PtclSysParticle& particle) {
  // The lifetime is sampled once, when the particle is made; later changes to the parameter do not
  // reach particles that already exist.
  AttachTransform<PtclTr_MaxAge>(particle, lifetime.ValueAt(0.0f, 0.0f));
}

bool QXI_PtclSysPhys_LifeLimit::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_LifeLimit", 1);
  lifetime.Save(archive);
  return QXI_PtclSysPhys_Points::Save(archive);
}

void QXI_PtclSysPhys_LifeLimit::Load(DS_IOF_Archive& archive, int) {
  ReadGraphSpreadParam(archive, lifetime);
  QXI_PtclSysPhys_Points::Load(archive, archive.ReadParentVersion());
}

// ---- source record

SourceRecord::SourceRecord(const DS_SafePtr<PtclSysParticle>& parent, QXI_PtclSysPhys_Source* owner)
    : parent(parent), owner(owner), phaseLeft(owner->OnDuration()) {}

void SourceRecord::DropDebt() {
  // A non-finite accumulator restarts at 0. Whole units left over because the owner was full are
  // dropped and the fraction is kept, so 3.4 becomes 0.4; values below 1 carry over unchanged.
  if (!std::isfinite(accumulator)) {
    accumulator = 0;
  } else if (accumulator >= 1.0f) {
    accumulator -= std::floor(accumulator);
  }
}

void SourceRecord::Accumulate(float t) {
  // Only on-phase time counts toward emission.
  if (phaseOff == 0) accumulator += owner->Rate() * t;
}

bool SourceRecord::Advance(float dt) {
  if (!parent) return false;
  for (int switches = 0;; ++switches) {
    if (parent->IsDead()) return false;
    // Written as !(dt > phaseLeft), so a NaN also ends the loop. The switch limit caps the work
    // when the durations are zero or tiny.
    if (!(dt > phaseLeft) || switches == kMaxPhaseSwitches) break;
    // For example, with on 1, off 0.5, phaseLeft 0.2 and dt 0.5: 0.2 s of on-time is gathered, the
    // phase switches to off with 0.5 left, the remaining 0.3 s adds nothing, and phaseLeft ends at
    // 0.2.
    Accumulate(phaseLeft);
    dt -= phaseLeft;
    if (phaseOff != 0) {
      phaseOff = 0;
      phaseLeft = owner->OnDuration();
      // A zero on phase ends the step here and the rest of dt is dropped.
      if (phaseLeft == 0.0f) return true;
    } else {
      phaseOff = 1;
      phaseLeft = owner->OffDuration();
    }
    if (!parent) return false;
  }
  Accumulate(dt);
  phaseLeft -= dt;
  return true;
}

// ---- source

QXI_PtclSysPhys_Source::QXI_PtclSysPhys_Source() { emitCount.base.Set(10); }

float QXI_PtclSysPhys_Source::Rate() const {
  const float on = onDuration.Value();
  // Particles per second of on phase; an emit count of 10 over an on phase of 2 gives 5. A phase
  // of 0 or less gives no emission.
  return on > 0 ? emitCount.ValueAt(0.0f, 1.0f) / on : 0.0f;
}

void QXI_PtclSysPhys_Source::Clear() {
  QXI_PtclSysPhys_Points::Clear();
  sources.clear();
}

void QXI_PtclSysPhys_Source::Emit(const ParticleList& parents, ParticleList& out) {
  out.clear();
  // Particles are not made here, so out stays empty; they come from the record in the following
  // updates.
  for (const auto& parent : parents)
    sources.push_back(DS_SafePtr<SourceRecord>(new SourceRecord(parent, this)));
}

DS_SafePtr<PtclSysParticle> QXI_PtclSysPhys_Source::MakeParticle(const DS_SafePtr<PtclSysParticle>& parent) {
  DS_SafePtr<PtclSysParticle> made(new PtclSysParticle());
  // Set before the creation hook, so the transforms attached there already see the parent.
  made->parent = parent;
  OnParticleCreated(*made);
  return made;
}

void QXI_PtclSysPhys_Source::EmitOne(SourceRecord& record, ParticleList& out) {
  // Stops at the first unit the owner has no room for; DropDebt then drops the whole units that
  // remain.
  for (; record.accumulator >= 1.0f && !IsFull(); record.accumulator -= 1.0f) {
    DS_SafePtr<PtclSysParticle> made = MakeParticle(record.parent);
    Hold(made);
    out.push_back(made);
  }
  record.DropDebt();
}

void QXI_PtclSysPhys_Source::RunSources(float dt, ParticleList& out) {
  out.clear();
  KeepInOrder(sources, [&](DS_SafePtr<SourceRecord>& record) {
    // A record whose parent is gone or dead is erased; the order of the others is kept.
    if (!record->Advance(dt)) return false;
    EmitOne(*record, out);
    return true;
  });
}

void QXI_PtclSysPhys_Source::Update(const ParticleList& list, float dt, ParticleList& out) {
  QXI_PtclSysPhys_Points::Update(list, dt, out);
  // The newborn are made after the base update has run on the held particles.
  RunSources(dt, out);
}

bool QXI_PtclSysPhys_Source::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_Source", 2);
  emitCount.Save(archive);
  archive->WriteFloat(onDuration.Value());
  archive->WriteFloat(offDuration.Value());
  archive->WriteInt(sourceOption.Value());
  return QXI_PtclSysPhys_LifeLimit::Save(archive);
}

void QXI_PtclSysPhys_Source::Load(DS_IOF_Archive& archive, int version) {
  ReadGraphSpreadParam(archive, emitCount);
  archive->ReadFloat(onDuration.Value());
  // Version 1 blocks store only the on duration.
  if (version >= 2) {
    archive->ReadFloat(offDuration.Value());
    archive->ReadInt(sourceOption.Value());
  }
  QXI_PtclSysPhys_LifeLimit::Load(archive, archive.ReadParentVersion());
}

// ---- source figure

void QXI_PtclSysPhys_SourceFig::OnParticleCreated(PtclSysParticle& particle) {
  QXI_PtclSysPhys_LifeLimit::OnParticleCreated(particle);
  if (motionLaw) motionLaw->InitParticle(particle, &shape);
}

bool QXI_PtclSysPhys_SourceFig::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_SourceFig", 2);
  // Reading always expects a law: without one a default kinematic law stands in.
  if (motionLaw) {
    motionLaw->Save(archive);
  } else {
    QXI_PtclSysMLaw_Kinematic().Save(archive);
  }
  return QXI_PtclSysPhys_Source::Save(archive);
}

void QXI_PtclSysPhys_SourceFig::Load(DS_IOF_Archive& archive, int version) {
  if (version < 2) ReadLegacyShape(archive, *this);
  std::unique_ptr<QXI_PtclSys_MotionLaw> law = QXI_IOF_Item::ReadByClassName<QXI_PtclSys_MotionLaw>(archive);
  motionLaw = DS_SafePtr<QXI_PtclSys_MotionLaw>(law.release());
  QXI_PtclSysPhys_Source::Load(archive, archive.ReadParentVersion());
  // The law is pointed at the shape only after all of the base blocks have been read.
  if (motionLaw) motionLaw->SetCentre(&shape);
}

// ---- lattice

QXI_PtclSysPhys_Lattice::QXI_PtclSysPhys_Lattice() {
  emitCount.base.Set(1);
  onDuration.Set(2.0f);
  rowDelay.Set(20);
}

float QXI_PtclSysPhys_Lattice::Duration() const {
  // The time of the last cell: 3 columns, 2 rows, a column delay of 0.1 and a row delay of 0.5
  // (scaled) give 2 x 0.1 + 1 x 0.5 = 0.7.
  const float c = Columns() > 0 ? static_cast<float>(Columns() - 1) : 0.0f;
  const float r = Rows() > 0 ? static_cast<float>(Rows() - 1) : 0.0f;
  return c * columnDelay.ScaledValue() + r * rowDelay.ScaledValue();
}

void QXI_PtclSysPhys_Lattice::Clear() {
  QXI_PtclSysPhys_Source::Clear();
  lattices.clear();
}

size_t QXI_PtclSysPhys_Lattice::CellsWalked() const {
  // Zero rows or columns count as 1, so every lattice charges at least one cell.
  const size_t rows = Rows() > 0 ? Rows() : 1;
  return rows * (Columns() > 0 ? Columns() : 1);
}

void QXI_PtclSysPhys_Lattice::EmitOne(SourceRecord& record, ParticleList&) {
  // A lattice starts only if the cells of all running lattices, this one included, stay within
  // kMaxParticles.
  for (; record.accumulator >= 1.0f && !IsFull() && (lattices.size() + 1) * CellsWalked() <= kMaxParticles;
       record.accumulator -= 1.0f) {
    DS_SafePtr<LatticeRecord> lattice(new LatticeRecord());
    lattice->duration = Duration();
    lattice->parent = record.parent;
    lattices.push_back(lattice);
  }
  record.DropDebt();
}

void QXI_PtclSysPhys_Lattice::EmitCells(const LatticeRecord& lattice, float e, float dt, ParticleList& out) {
  const unsigned int nc = Columns();
  const unsigned int nr = Rows();
  const float columnStep = columnDelay.ScaledValue();
  const float rowStep = rowDelay.ScaledValue();
  const QXI_VGeom2D* figure = shape.Value().Get();
  for (unsigned int row = 0; row < nr; ++row) {
    // A whole row outside the window is passed over without walking its columns.
    const float rowTime = static_cast<float>(row) * rowStep;
    // With no column delay every cell of a row shares the row's time, so the whole row can be
    // judged at once.
    if (columnStep == 0.0f && !(e <= rowTime && rowTime < e + dt)) continue;
    for (unsigned int column = 0; column < nc; ++column) {
      const float at = static_cast<float>(column) * columnStep + rowTime;
      // The window [e, e + dt) is half open, so across consecutive frames each cell falls in
      // exactly one window.
      if (!(e <= at && at < e + dt)) continue;
      // The cells left over when the owner is full are not made later, since their windows have
      // passed.
      if (IsFull()) return;
      // Cell centres: four columns give u = 0.125, 0.375, 0.625 and 0.875.
      float u = (static_cast<float>(column) + 0.5f) / static_cast<float>(nc);
      float v = (static_cast<float>(row) + 0.5f) / static_cast<float>(nr);
      DS_SafePtr<PtclSysParticle> made = MakeParticle(lattice.parent);
      if (mirrorU.Value() != 0) u = 1 - u;
      if (mirrorV.Value() != 0) v = 1 - v;
      D3DXVECTOR3 point;
      // Without a figure, or when PointAt fails, the particle keeps the origin.
      if (figure && figure->PointAt(u, v, point, nullptr)) made->position = point;
      Hold(made);
      out.push_back(made);
    }
  }
}

void QXI_PtclSysPhys_Lattice::Update(const ParticleList& list, float dt, ParticleList& out) {
  // The source's own output goes to the scratch list and is thrown away; the particles of this
  // lattice come only from its cells.
  QXI_PtclSysPhys_Source::Update(list, dt, scratch_);
  scratch_.clear();
  out.clear();
  KeepInOrder(lattices, [&](DS_SafePtr<LatticeRecord>& record) {
    LatticeRecord& lattice = *record;
    EmitCells(lattice, lattice.elapsed, dt, out);
    lattice.elapsed += dt;
    const bool parentGone = !lattice.parent || lattice.parent->IsDead();
    // A cell at exactly the duration is emitted in the frame whose window holds it, before the
    // record leaves.
    return !(parentGone || lattice.elapsed > lattice.duration);
  });
}

bool QXI_PtclSysPhys_Lattice::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysPhys_Lattice", 2);
  SaveParam(archive, columns);
  SaveParam(archive, rows);
  archive->WriteInt(mirrorV.Value());
  archive->WriteInt(mirrorU.Value());
  SaveParam(archive, columnDelay);
  SaveParam(archive, rowDelay);
  return QXI_PtclSysPhys_Source::Save(archive);
}

void QXI_PtclSysPhys_Lattice::Load(DS_IOF_Archive& archive, int version) {
  // Block version 1 stores the shape ahead of the lattice fields.
  if (version < 2) ReadLegacyShape(archive, *this);
  LoadParam(archive, columns);
  LoadParam(archive, rows);
  archive->ReadInt(mirrorV.Value());
  archive->ReadInt(mirrorU.Value());
  LoadParam(archive, columnDelay);
  LoadParam(archive, rowDelay);
  QXI_PtclSysPhys_Source::Load(archive, archive.ReadParentVersion());
}
