#pragma once
// The graph interface is header-only, so core uses it without linking the geometry library.
#include "core/graphs/vgraph.h"
#include "core/params/controls.h"
#include "core/params/safe_ptr.h"

// A parameter holding a shared function graph, a constant graph made by class name unless
// set otherwise. A graph that reports its own changes through a parameter has them passed
// on to this parameter's controls with the same source, so whoever made the change inside
// the graph is skipped here too.
class QXI_CustomGraph : public MediaParamT<DS_SafePtr<QXI_VGraph>> {
 public:
  QXI_CustomGraph();
  // Shares the graph; the copy forwards the graph's changes to its own controls.
  QXI_CustomGraph(const QXI_CustomGraph& other);
  QXI_CustomGraph& operator=(const QXI_CustomGraph&) = delete;

  // Follows the changes of `graph` from now on, then makes it the value when it is another
  // object (assigned and notified with `source`).
  void SetGraph(const DS_SafePtr<QXI_VGraph>& graph, MediaControl* source = nullptr);
  // The graph as its whole tagged block; without one, a blank constant graph, so that the
  // block reads back.
  void Save(DS_IOF_Archive& archive) const;

 private:
  void FollowGraph(QXI_VGraph* graph);

  QXI_SmartCalbackCtrl<QXI_CustomGraph> forward_;
};
