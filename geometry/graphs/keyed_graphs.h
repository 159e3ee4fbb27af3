#pragma once
#include <vector>

#include "core/graphs/vgraph.h"

struct GraphKey {
  float x = 0;
  float y = 0;
};

// Piecewise linear through keys in increasing x.
class QXI_VGraph_Line : public QXI_VGraph {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGraph_Line"; }
  // 0 past the last key, and for every x once the cursor has reached the key count.
  float Evaluate(float x, int& cursor) const override;
  bool GetKey(int index, float& x, float& y) const override;
  void SetKeys(const std::vector<GraphKey>& keys) { keys_ = keys; }

  const std::vector<GraphKey>& Keys() const { return keys_; }

 protected:
  // The key block under `tag`, then the base block.
  void SaveKeyBlock(DS_IOF_Archive& archive, const qxi_string& tag) const;

 private:
  std::vector<GraphKey> keys_;
};

// A line whose stored block carries three Bezier control points besides the keys; they are
// kept and written again, and evaluation uses the keys alone.
class QXI_VGraph_QBezier final : public QXI_VGraph_Line {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  const char* GetTypeName() const override { return "QXI_VGraph_QBezier"; }

  const GraphKey* ControlPoints() const { return controlPoints_; }
  void SetControlPoints(const GraphKey& p0, const GraphKey& p1, const GraphKey& p2) {
    controlPoints_[0] = p0;
    controlPoints_[1] = p1;
    controlPoints_[2] = p2;
  }

 private:
  GraphKey controlPoints_[3];
};

// Falls from 1 at x = 0 to 0 at x = 1 until stored keys replace that.
class QXI_VGraph_StraightLine final : public QXI_VGraph_Line {
 public:
  QXI_VGraph_StraightLine() { SetKeys({{0, 1}, {1, 0}}); }
  bool Save(DS_IOF_Archive& archive) override;
  const char* GetTypeName() const override { return "QXI_VGraph_StraightLine"; }
};
