/*
 * Counts and builds the particles the emit shapes start. EmissionCount places the parent's age in
 * the period-plus-pause cycle and counts the emission instants the frame crosses. DueCount caps
 * that by the room left, and EmitBatch creates that many particles with lifetime, start position
 * and the base set-up. EmitFinished then lets a shape finish each one before HoldFrom holds them
 * and charges the point budget. Save and Load keep the timing, speed, attachment and figure ahead
 * of the base geometry's block.
 */
#include "particles_nodes/geometry/emitter_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

// ---- emitter

int64_t QXI_PSGeometry_Emitter::EmissionCount(float dt, float age) const {
  const unsigned int count = Count.Value();
  const float period = Period.Value();
  const float cycle = period + Pause.Value();
  const float t = age - StartDelay.Value();
  // The negated comparisons also reject NaN; a negative t means the parent is still inside
  // StartDelay.
  if (count == 0 || !(period > 0) || !(cycle > 0) || !std::isfinite(cycle) || !std::isfinite(t) ||
      !std::isfinite(dt) || t < 0) {
    return 0;
  }
  const double interval = static_cast<double>(period) / count;
  const float phase = static_cast<float>(std::fmod(static_cast<double>(t), static_cast<double>(cycle)));
  double due = 0;
  // Counts the interval boundaries crossed in the frame. With count 5 and period 1 the interval is
  // 0.2; phase 0.3 and dt 0.25 give trunc(2.75) - trunc(1.5) = 1.
  if (phase + dt < period) {
    due = std::trunc((phase + dt) / interval) - std::trunc(phase / interval);
  } else if (phase < period) {
    due = std::trunc(period / interval) - std::trunc(phase / interval);
  }
  // At most one per interval of the period, so the count fits well within 64 bits.
  return due > 0 ? static_cast<int64_t>(std::min(due, static_cast<double>(count))) : 0;
}

int64_t QXI_PSGeometry_Emitter::DueCount(float dt, const DS_SafePtr<PtclSysParticle>& parent) const {
  const int64_t room = static_cast<int64_t>(Room());
  // With no parent the age is taken as 0, so the emitter runs as if freshly started.
  return std::min(EmissionCount(dt, parent ? parent->age : 0.0f), room);
}

float QXI_PSGeometry_Emitter::DrawSpeed() const { return SpreadSource(&Speed).SpreadValue(Random01()); }

void QXI_PSGeometry_Emitter::AttachOverLifeFactors(PtclSysParticle& particle,
                                                   const DS_SafePtr<PtclSysParticle>& parent) const {
  // With no parent the curves are read at life 0.
  const float life = parent ? parent->lifeFraction : 0.0f;
  AttachTransform<PtclTr_PrmMultiplicator>(particle, 1, SizeOverLife.OverLife(life));
  AttachTransform<PtclTr_PrmMultiplicator>(particle, 2, AlphaOverLife.OverLife(life));
}

void QXI_PSGeometry_Emitter::HoldFrom(const ParticleList& out, size_t first) {
  // Copies the new particles' pointers into Particles in their order and charges the budget with
  // their number; first must not exceed out.size().
  Particles.insert(Particles.end(), out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  PointBudget::Charge(out.size() - first);
}

void QXI_PSGeometry_Emitter::EmitBatch(float dt, const DS_SafePtr<PtclSysParticle>& parent,
                                       ParticleList& out) {
  const int64_t n = DueCount(dt, parent);
  for (int64_t i = 0; i < n; ++i) {
    DS_SafePtr<PtclSysParticle> particle(new PtclSysParticle());
    particle->parent = parent;
    if (Attached.Value() != 0) particle->flags |= PtclSysParticle::kAttached;
    AttachTransform<PtclTr_MaxAge>(*particle, Lifetime.Value());
    // Attached particles keep Offset as a position relative to the parent; free ones get the
    // parent's world position added.
    particle->position = Offset.Value();
    if (Attached.Value() == 0 && parent) particle->position += parent->GetWorldPosition();
    // Runs after the position is set, so the shared set-up sees it.
    QXI_PtclSys_Geometry::SetupParticle(*particle);
    out.push_back(std::move(particle));
  }
}

bool QXI_PSGeometry_Emitter::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeometry_Emitter", 2);
  archive->WriteFloat(Lifetime.Value());
  archive->WriteUInt(Count.Value());
  archive->WriteFloat(Period.Value());
  archive->WriteFloat(Pause.Value());
  archive->WriteFloat(StartDelay.Value());
  Speed.Save(archive);
  archive->WriteInt(Attached.Value());
  if (Figure.Value()) {
    Figure.Value()->Save(archive);
  } else {
    // Without a figure a default rectangle is written, so a version 2 reader always finds one.
    QXI_VFigure_Rect().Save(archive);
  }
  return QXI_PtclSys_Geometry::Save(archive);
}

void QXI_PSGeometry_Emitter::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadFloat(Lifetime.Value());
  archive->ReadUInt(Count.Value());
  archive->ReadFloat(Period.Value());
  archive->ReadFloat(Pause.Value());
  archive->ReadFloat(StartDelay.Value());
  Speed.Load(archive);
  archive->ReadInt(Attached.Value());
  // Older blocks carry no figure, so the current one is kept.
  if (version >= 2) {
    std::unique_ptr<QXI_VFigure> figure = QXI_VFigure::ReadByClassName(archive);
    Figure.SetFigure(DS_SafePtr<QXI_VFigure>(figure.release()));
  }
  QXI_PtclSys_Geometry::Load(archive, archive.ReadParentVersion());
}

// ---- line

bool QXI_PSGeometry_Line::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeometry_Line", 1);
  // The path comes before the emitter block, the order Load reads back.
  Path.Save(archive);
  return QXI_PSGeometry_Emitter::Save(archive);
}

void QXI_PSGeometry_Line::Load(DS_IOF_Archive& archive, int) {
  Path.Load(archive);
  QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
}
