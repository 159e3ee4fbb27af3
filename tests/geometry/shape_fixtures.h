#pragma once
#include <d3dx9math.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/archive_writer.h"

// Shared by the shape and figure tests.
namespace shape_fixtures {

inline void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline bool IsFinite(const D3DXVECTOR3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first `count` draws rand() / 32767 after srand(seed); srand(seed) is called again, so
// the code under test makes the same draws in the same order.
inline std::vector<float> MirrorDraws(unsigned seed, int count) {
  std::srand(seed);
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) draws.push_back(std::rand() / 32767.0f);
  std::srand(seed);
  return draws;
}

// How many draws were made since srand(seed), given the next draw that is now due.
inline int DrawsMadeSince(unsigned seed) {
  const int next = std::rand();
  std::srand(seed);
  for (int i = 0; i < 64; ++i) {
    if (std::rand() == next) return i;
  }
  return -1;
}

inline ArchiveWriter& ShapeBaseBlock(ArchiveWriter& w) { return w.Block(L"QXI_VGeom2D", 1); }

inline ArchiveWriter& FigureBlock(ArchiveWriter& w, float x, float y, float z) {
  w.Block(L"QXI_VGeom2D_Figure", 1).Float(x).Float(y).Float(z);
  return ShapeBaseBlock(w);
}

// A control-point record: version, position, out-handle, in-handle.
inline ArchiveWriter& NodeRecord(ArchiveWriter& w, D3DXVECTOR3 p, D3DXVECTOR3 out = {0, 0, 0},
                                 D3DXVECTOR3 in = {0, 0, 0}) {
  w.Int(1);
  for (const D3DXVECTOR3& v : {p, out, in}) w.Float(v.x).Float(v.y).Float(v.z);
  return w;
}

// The node list of a node-defined shape: count, nodes, then the curve and base blocks.
inline ArchiveWriter& NodeList(ArchiveWriter& w, const std::vector<D3DXVECTOR3>& positions) {
  w.UInt(static_cast<uint32_t>(positions.size()));
  for (const D3DXVECTOR3& p : positions) NodeRecord(w, p);
  w.Block(L"QXI_VGeom2D_Curve", 2);
  return ShapeBaseBlock(w);
}

inline ArchiveWriter& FigureOffsetBlock(ArchiveWriter& w, float x, float y, float z) {
  return w.Block(L"QXI_VFigure", 1).Float(x).Float(y).Float(z);
}

constexpr int32_t kSentinel = 0x7E57;

}  // namespace shape_fixtures
