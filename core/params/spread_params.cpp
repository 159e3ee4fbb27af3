/*
 * Stores a spread pair as base then spread, and a graph spread as the graph's tagged block ahead
 * of that pair.
 */
#include "core/params/spread_params.h"

#include "core/params/param_archive.h"

void SpreadFloatParam::Load(DS_IOF_Archive& archive) {
  LoadParam(archive, base);
  LoadParam(archive, spread);
}

void SpreadFloatParam::Save(DS_IOF_Archive& archive) const {
  SaveParam(archive, base);
  SaveParam(archive, spread);
}

void GraphSpreadParam::Save(DS_IOF_Archive& archive) const {
  graph.Save(archive);
  SpreadFloatParam::Save(archive);
}

void ReadGraphSpreadParam(DS_IOF_Archive& archive, GraphSpreadParam& param) {
  std::unique_ptr<QXI_VGraph> graph = QXI_VGraph::ReadByClassName(archive);
  // Only a graph that was actually read replaces the current one, and the new holder takes it from
  // the unique pointer.
  if (graph) param.graph.SetGraph(DS_SafePtr<QXI_VGraph>(graph.release()));
  param.SpreadFloatParam::Load(archive);
}
