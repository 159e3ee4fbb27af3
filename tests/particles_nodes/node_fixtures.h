#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <vector>

#include "core/params/container_params.h"
#include "geometry/graphs/const_graph.h"
#include "geometry/shapes/curve_shapes.h"
#include "support/writing_stream.h"

// A straight curve shape between two points, held as a curve parameter holds it.
inline DS_SafePtr<QXI_VGeom2D_Curve> MakeLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  auto* line = new QXI_VGeom2D_LineSegment();
  line->SetLine(from, to);
  return DS_SafePtr<QXI_VGeom2D_Curve>(line);
}

// The bytes a block's own Save writes.
template <class Block>
std::vector<uint8_t> SavedBlock(const Block& block) {
  struct Holder : DS_IOF_Item {
    explicit Holder(const Block& b) : b(b) {}
    bool Save(DS_IOF_Archive& archive) override {
      b.Save(archive);
      return true;
    }
    const Block& b;
  } holder(block);
  return SavedBytes(holder);
}

// The stored block of the constant graph.
inline std::vector<uint8_t> ConstGraphBlock() {
  QXI_VGraph_Const graph;
  return SavedBytes(graph);
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Counts the notices a parameter sends.
struct NoticeCounter : MediaControl {
  void OnParamChanged(MediaControl*) override { ++count; }
  int count = 0;
};
