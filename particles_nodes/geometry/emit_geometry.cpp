/*
 * Implements the emit geometries. The base geometry sets up each particle it creates with an atlas
 * cell and transforms driven by its own parameter blocks, keeps it in Particles and charges it to
 * the point budget. Room combines the per-geometry cap with the budget's room. Source adds an emit
 * figure to the saved data. Group emits a rows by columns block for each parent and sets
 * CurrentPhase before each CreateParticle, so that SetupParticle passes that phase to all four
 * oscillators. Save and Load run the same field order, with each class writing its own part before
 * its parent's.
 */
#include "particles_nodes/geometry/emit_geometry.h"

#include <algorithm>
#include <cstdint>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "particles_nodes/particle_walk.h"
#include "particles_nodes/transforms/emit_transforms.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

namespace {

// The three components go straight into the offset's value, in the order Save writes them after
// the name.
void ReadOffset(DS_IOF_Archive& archive, MediaParamT<D3DXVECTOR3>& offset) {
  D3DXVECTOR3& at = offset.Value();
  archive->ReadFloat(at.x);
  archive->ReadFloat(at.y);
  archive->ReadFloat(at.z);
}

}  // namespace

// ---- geometry

QXI_PtclSys_Geometry::QXI_PtclSys_Geometry() {
  // The constructor sets the scales the stored values are read through, and gives both offset
  // oscillators a starting amplitude of 50.
  SizeJitter.base.SetScale(0.01f);
  Transparency.SetScale(-0.01f, 1.0f);
  OffsetXOscillation.amplitude.SetScale(1.0f);
  OffsetXOscillation.amplitude.Set(50);
  OffsetYOscillation.amplitude.SetScale(1.0f);
  OffsetYOscillation.amplitude.Set(50);
}

void QXI_PtclSys_Geometry::PickAtlasCell(PtclSysParticle& particle) const {
  // Counts below 1 are treated as 1, so the modulo and the division never see zero. SetAtlasGrid
  // clamps too, but these fields are public.
  const int columns = std::max(AtlasColumns, 1);
  const int rows = std::max(AtlasRows, 1);
  const int column = std::rand() % columns;
  const int row = std::rand() % rows;
  // texCell holds the size of one cell, then its offset, as fractions of the texture. Example: 4
  // columns, 2 rows, column 3 and row 1 give 0.25, 0.5, 0.75 and 0.5.
  particle.texCell[0] = 1.0f / columns;
  particle.texCell[1] = 1.0f / rows;
  particle.texCell[2] = static_cast<float>(column) / columns;
  particle.texCell[3] = static_cast<float>(row) / rows;
}

void QXI_PtclSys_Geometry::SetupParticle(PtclSysParticle& particle) { SetupWithPhase(particle, nullptr); }

void QXI_PtclSys_Geometry::SetupWithPhase(PtclSysParticle& particle, const float* phase) {
  PickAtlasCell(particle);
  AttachTransform<PtclTr_JitterCtrl>(particle, 1, &SizeJitter);
  AttachTransform<PtclTr_JitterUpdater>(particle, 2, &Transparency);
  // A drawn phase comes before the noise seed its oscillator draws.
  const ModeTwoScaledParams* waves[4] = {&SizeOscillation, &AlphaOscillation, &OffsetXOscillation,
                                         &OffsetYOscillation};
  for (int k = 0; k < 4; ++k) {
    // Without a shared phase, each oscillator draws its own start as Random01() times kTwoPi, one
    // draw per loop pass.
    const float start = phase ? *phase : Random01() * kTwoPi;
    // Only the first two waves (size and alpha) get 1 and the two offset waves get 0, so the order
    // of `waves` must match the k < 2 test.
    AttachTransform<PtclTr_Oscilator>(particle, k + 1, waves[k], k < 2 ? 1.0f : 0.0f, start);
  }
  // The spin's three draws happen in a fixed order: the angle mapped to -1 to 1 from Random01,
  // then the speed, then the sign.
  const float angle = Random01() * 2 - 1;
  const float speed = Random01();
  const float sign = -RandomSign();  // +1 for an odd draw
  AttachTransform<PtclTr_StandardSpin>(particle, &Spin, angle, speed, sign);
}

DS_SafePtr<PtclSysParticle> QXI_PtclSys_Geometry::CreateParticle(const DS_SafePtr<PtclSysParticle>& parent) {
  // The particle starts at Offset, is set up, and is held before it is returned. Group also pushes
  // it onto `out`, so it then sits in both lists.
  DS_SafePtr<PtclSysParticle> particle(new PtclSysParticle());
  particle->parent = parent;
  particle->position = Offset.Value();
  SetupParticle(*particle);
  Hold(particle);
  return particle;
}

void QXI_PtclSys_Geometry::Hold(DS_SafePtr<PtclSysParticle> made) {
  Particles.push_back(std::move(made));
  PointBudget::Charge(1);
}

size_t QXI_PtclSys_Geometry::Room() const {
  // The min stops the unsigned subtraction from wrapping if the list is already longer than the
  // cap. Example: 65530 held with a budget room of 3 gives 3.
  const size_t own = kMaxParticles - std::min(Particles.size(), kMaxParticles);
  return std::min(own, PointBudget::Room());
}

void QXI_PtclSys_Geometry::UpdateParticles(float dt) { UpdateParticleList(Particles, dt); }

void QXI_PtclSys_Geometry::KillAllParticles() {
  for (auto& particle : Particles) particle->flags |= PtclSysParticle::kDead;
}

void QXI_PtclSys_Geometry::SetAtlasGrid(int columns, int rows) {
  AtlasColumns = std::max(columns, 1);
  AtlasRows = std::max(rows, 1);
  // Re-picking draws new random cells, so held particles can move to different cells, not only to
  // rescaled ones.
  for (auto& particle : Particles) PickAtlasCell(*particle);
}

bool QXI_PtclSys_Geometry::Save(DS_IOF_Archive& archive) {
  // The order is the name, the three offset floats, then the nine parameter blocks, and Load must
  // read exactly this order. The atlas grid and Depth are not written.
  archive.WriteBlockHead(L"QXI_PtclSys_Geometry", 1);
  archive->WriteWString(Name);
  const D3DXVECTOR3& at = Offset.Value();
  archive->WriteFloat(at.x);
  archive->WriteFloat(at.y);
  archive->WriteFloat(at.z);
  SizeOscillation.Save(archive);
  AlphaOscillation.Save(archive);
  SizeJitter.Save(archive);
  Transparency.Save(archive);
  SizeOverLife.Save(archive);
  AlphaOverLife.Save(archive);
  OffsetXOscillation.Save(archive);
  OffsetYOscillation.Save(archive);
  Spin.Save(archive);
  return true;
}

// The block version is not consulted, so every geometry block is read with this one layout.
void QXI_PtclSys_Geometry::Load(DS_IOF_Archive& archive, int) {
  archive->ReadWString(Name);
  ReadOffset(archive, Offset);
  SizeOscillation.Load(archive);
  AlphaOscillation.Load(archive);
  SizeJitter.Load(archive);
  Transparency.Load(archive);
  SizeOverLife.Load(archive);
  AlphaOverLife.Load(archive);
  OffsetXOscillation.Load(archive);
  OffsetYOscillation.Load(archive);
  Spin.Load(archive);
}

// ---- source

bool QXI_PtclSys_Source::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSys_Source", 1);
  // Without a figure a default rectangle is written, so a saved Source always carries a figure
  // block for Load to read.
  if (Figure.Value()) {
    Figure.Value()->Save(archive);
  } else {
    QXI_VFigure_Rect().Save(archive);
  }
  return QXI_PtclSys_Geometry::Save(archive);
}

void QXI_PtclSys_Source::Load(DS_IOF_Archive& archive, int) {
  std::unique_ptr<QXI_VFigure> figure = QXI_VFigure::ReadByClassName(archive);
  // release() moves ownership from the unique_ptr into the DS_SafePtr; a null result leaves the
  // figure empty.
  Figure.SetFigure(DS_SafePtr<QXI_VFigure>(figure.release()));
  QXI_PtclSys_Geometry::Load(archive, archive.ReadParentVersion());
}

// ---- group

void QXI_PSSource_Group::SetupParticle(PtclSysParticle& particle) { SetupWithPhase(particle, &CurrentPhase); }

void QXI_PSSource_Group::EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) {
  const QXI_VFigure* figure = Figure.Value().Get();
  const unsigned int rows = Rows.Value();
  const unsigned int columns = Columns.Value();
  // The count is taken in 64 bits so that rows times columns cannot overflow. A missing figure
  // makes the count 0.
  const uint64_t n = figure ? static_cast<uint64_t>(rows) * columns : 0;
  // IsFull is checked before each particle, so the point budget can cut a group short.
  for (uint64_t i = 0; i < n && !IsFull(); ++i) {
    // The index walks the grid row by row: with 3 columns, i = 4 is row 1, column 1.
    const unsigned int r = static_cast<unsigned int>(i / columns);
    const unsigned int c = static_cast<unsigned int>(i % columns);
    // This must run before CreateParticle, because SetupParticle reads it. Example: a row step
    // scaled to pi over 2 rows gives row 1 a phase of pi / 2, plus its column share.
    CurrentPhase = r * RowPhaseStep.ScaledValue() / rows + c * ColumnPhaseStep.ScaledValue() / columns;
    DS_SafePtr<PtclSysParticle> particle = CreateParticle(parent);
    // Grid placement adds the grid point to the Offset start. Random placement resets the position
    // to Offset and passes it to RandomPoint.
    if (RandomPlacement.Value() == 0) {
      particle->position +=
          figure->GridPoint(static_cast<int>(i), static_cast<int>(rows), static_cast<int>(columns));
    } else {
      particle->position = Offset.Value();
      figure->RandomPoint(particle->position);
    }
    particle->flags |= PtclSysParticle::kAttached | PtclSysParticle::kDiesWithParent;
    out.push_back(std::move(particle));
  }
}

bool QXI_PSSource_Group::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSSource_Group", 1);
  archive->WriteUInt(Rows.Value());
  archive->WriteUInt(Columns.Value());
  archive->WriteInt(RandomPlacement.Value());
  archive->WriteUInt(RowPhaseStep.Value());
  archive->WriteUInt(ColumnPhaseStep.Value());
  return QXI_PtclSys_Source::Save(archive);
}

void QXI_PSSource_Group::Load(DS_IOF_Archive& archive, int) {
  // Rows, columns and the placement flag are read straight into their values, without change
  // notice.
  archive->ReadUInt(Rows.Value());
  archive->ReadUInt(Columns.Value());
  archive->ReadInt(RandomPlacement.Value());
  LoadParam(archive, RowPhaseStep);
  LoadParam(archive, ColumnPhaseStep);
  QXI_PtclSys_Source::Load(archive, archive.ReadParentVersion());
}
