/*
 * Storage of the effect base, shared by every effect's block, and the graph reader the
 * graph-driven effects use.
 */
#include "particles_nodes/effects/effect.h"

bool QXI_ParticlSystem_Effect::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_ParticlSystem_Effect", 2);
  archive->WriteWString(name);
  archive->WriteWString(qxi_string());  // no attachment kind exists to name
  return true;
}

void QXI_ParticlSystem_Effect::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadWString(name);
  // A version 1 block holds only the name, so the attachment keeps its value.
  if (version < 2) return;
  qxi_string kind;
  archive->ReadWString(kind);
  // The stored class name is resolved through the registry.
  attachment = DS_SafePtr<EffectAttachment>(EffectAttachment::CreateByName(kind).release());
}

void ReadEffectGraph(DS_IOF_Archive& archive, QXI_CustomGraph& graph) {
  graph.SetGraph(DS_SafePtr<QXI_VGraph>(QXI_VGraph::ReadByClassName(archive).release()));
}
