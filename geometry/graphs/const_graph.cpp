/*
 * Stores the constant graph as a tagged block around the base block, and reads that back.
 */
#include "geometry/graphs/const_graph.h"

bool QXI_VGraph_Const::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_VGraph_Const", 1);
  SaveBaseBlock(archive);
  return true;
}

void QXI_VGraph_Const::Load(DS_IOF_Archive& archive, int) {
  QXI_VGraph::Load(archive, archive.ReadParentVersion());
}
