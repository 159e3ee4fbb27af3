/*
 * Implements the multiplier effects. The base class scales one addressable particle float by the
 * factor a subclass's GetFactor returns; one subclass returns a per-particle random factor and the
 * other reads a graph at the particle's life fraction. Each Save writes its block head and its own
 * data, then calls its parent's Save. Each Load reads in that same order and asks the archive for
 * the parent block's version before handing on.
 */
#include "particles_nodes/effects/multiplicator_effects.h"

#include "particles_nodes/effects/shared_readers.h"

// ---- family

bool QXI_PtclSysEff_Multiplicator::Apply(const EffectClock& clock, PtclSysParticle& particle) {
  if (index < 0 || index >= PtclSysParticle::kValueCount) return true;
  // GetFactor receives the clock's elapsed time and the life fraction, and the product is written
  // back into the particle's value in place.
  particle.Value(index) *= GetFactor(clock.elapsed, particle.lifeFraction);
  return true;
}

bool QXI_PtclSysEff_Multiplicator::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEff_Multiplicator", 1);
  archive->WriteInt(index);
  return QXI_ParticlSystem_Effect::Save(archive);
}

void QXI_PtclSysEff_Multiplicator::Load(DS_IOF_Archive& archive, int) {
  archive->ReadInt(index);
  QXI_ParticlSystem_Effect::Load(archive, archive.ReadParentVersion());
}

// ---- random factor

bool QXI_PtclSysEff_VariatorMF::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEff_VariatorMF", 1);
  factor.Save(archive);
  return QXI_PtclSysEff_Multiplicator::Save(archive);
}

void QXI_PtclSysEff_VariatorMF::Load(DS_IOF_Archive& archive, int) {
  ReadSharedSpreadParam(archive, factor.param);
  QXI_PtclSysEff_Multiplicator::Load(archive, archive.ReadParentVersion());
}

// ---- graph of the life

QXI_PtclSysEff_Graph::QXI_PtclSysEff_Graph() : graph(DS_SafePtr<QXI_CustomGraph>::Create()) {}

float QXI_PtclSysEff_Graph::GetFactor(float, float lifeFraction) const {
  const QXI_VGraph* g = graph->Value().Get();
  // The cursor starts at 1 on every call, so no search position carries over between steps. A null
  // graph gives a factor of 1, which leaves the value unchanged.
  int cursor = 1;
  return g ? g->Evaluate(lifeFraction, cursor) : 1.0f;
}

bool QXI_PtclSysEff_Graph::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysEff_Graph", 1);
  graph->Save(archive);
  return QXI_PtclSysEff_Multiplicator::Save(archive);
}

void QXI_PtclSysEff_Graph::Load(DS_IOF_Archive& archive, int) {
  ReadEffectGraph(archive, *graph);
  QXI_PtclSysEff_Multiplicator::Load(archive, archive.ReadParentVersion());
}
