#pragma once
#include <d3dx9math.h>

#include <cstdint>
#include <vector>

#include "core/params/container_params.h"
#include "geometry/graphs/const_graph.h"
#include "geometry/graphs/keyed_graphs.h"
#include "geometry/shapes/curve_shapes.h"
#include "support/writing_stream.h"

// A straight curve shape between two points, held as a curve parameter holds it.
inline DS_SafePtr<QXI_VGeom2D_Curve> MakeLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  auto* line = new QXI_VGeom2D_LineSegment();
  line->SetLine(from, to);
  return DS_SafePtr<QXI_VGeom2D_Curve>(line);
}

// A polyline shape through `points`, held as a curve parameter holds it.
inline DS_SafePtr<QXI_VGeom2D_Curve> MakePolyline(const std::vector<D3DXVECTOR3>& points) {
  auto* line = new QXI_VGeom2D_Polyline();
  for (const D3DXVECTOR3& p : points) line->AddNode(DX_SmartPnt(p));
  return DS_SafePtr<QXI_VGeom2D_Curve>(line);
}

// Where the particle matrix `m` takes the direction `v` (a row vector, v x m): the image
// of a quad's x axis (1, 0, 0) or y axis (0, 1, 0).
inline D3DXVECTOR3 AxisImage(const D3DXMATRIX& m, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

// A line graph through `keys`.
inline DS_SafePtr<QXI_VGraph> LineGraph(std::vector<GraphKey> keys) {
  auto* line = new QXI_VGraph_Line();
  line->SetKeys(keys);
  return DS_SafePtr<QXI_VGraph>(line);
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
