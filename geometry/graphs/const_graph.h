/*
 * Declares a graph that evaluates to 1 at every x and stores nothing beyond the base block.
 */
#pragma once
#include "core/graphs/vgraph.h"

// The constant 1.
class QXI_VGraph_Const final : public QXI_VGraph {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGraph_Const"; }
  float Evaluate(float, int&) const override { return 1.0f; }
};
