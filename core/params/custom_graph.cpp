/*
 * Holds a shared graph and keeps its forwarding control attached to whichever graph is current, so
 * the graph's own change notices reach this parameter's controls.
 */
#include "core/params/custom_graph.h"

QXI_CustomGraph::QXI_CustomGraph() : forward_(&QXI_CustomGraph::NotifyChanged) {
  SetGraph(DS_SafePtr<QXI_VGraph>(QXI_VGraph::CreateByName(L"QXI_VGraph_Const").release()));
}

QXI_CustomGraph::QXI_CustomGraph(const QXI_CustomGraph& other)
    : MediaParamT<DS_SafePtr<QXI_VGraph>>(other), forward_(&QXI_CustomGraph::NotifyChanged) {
  FollowGraph(Value().Get());
}

void QXI_CustomGraph::SetGraph(const DS_SafePtr<QXI_VGraph>& graph, MediaControl* source) {
  FollowGraph(graph.Get());
  // Follows first, so an equal pointer is still followed but neither reassigned nor notified.
  if (Value() != graph) Assign(graph, source);
}

void QXI_CustomGraph::Save(DS_IOF_Archive& archive) const {
  if (Value()) {
    Value()->Save(archive);
    return;
  }
  // Only two block heads are written, the constant class and then its base.
  archive.WriteBlockHead(L"QXI_VGraph_Const", 1);
  archive.WriteBlockHead(L"QXI_VGraph", 1);
}

void QXI_CustomGraph::FollowGraph(QXI_VGraph* graph) {
  forward_.Attach(graph ? graph->GetParam() : nullptr, this);
}
