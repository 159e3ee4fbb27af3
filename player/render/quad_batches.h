#pragma once
#include <d3d9.h>

#include <algorithm>
#include <cstdint>

#include "player/render/vertex_formats.h"

// One indexed draw of a batch: DrawIndexedPrimitive(type, baseVertex, 0, vertexCount,
// startIndex, triangles).
struct IndexedBatch {
  INT baseVertex;
  UINT vertexCount;
  UINT startIndex;
  UINT triangles;
};

// The draws that cover triangles [startIndex / 3, + triangles) of an indexed mesh of
// `vertexCount` vertices. A mesh that 16-bit indices reach is one batch from vertex 0, its
// range as given. A larger one is a quad mesh whose index buffer holds the pattern of
// kMaxQuads quads: it goes in batches of at most kMaxQuads quads, each from its own base
// vertex; a range that crosses a batch's end goes on in the next batch and ends at the
// mesh's last quad.
template <class Visit>
void ForEachIndexedBatch(UINT vertexCount, UINT startIndex, UINT triangles, Visit&& visit) {
  if (triangles == 0 || vertexCount == 0) return;
  if (vertexCount <= kMaxVertices) {
    visit(IndexedBatch{0, vertexCount, startIndex, triangles});
    return;
  }
  constexpr uint64_t kBatchTriangles = 2 * kMaxQuads;
  uint64_t first = startIndex / 3;
  const uint64_t end = std::min<uint64_t>(first + triangles, 2 * (vertexCount / 4));
  while (first < end) {
    const uint64_t batch = first / kBatchTriangles;
    const uint64_t base = batch * kMaxVertices;
    if (base >= vertexCount) return;
    const uint64_t batchEnd = std::min((batch + 1) * kBatchTriangles, end);
    visit(IndexedBatch{
        static_cast<INT>(base), static_cast<UINT>(std::min<uint64_t>(kMaxVertices, vertexCount - base)),
        static_cast<UINT>(3 * (first - batch * kBatchTriangles)), static_cast<UINT>(batchEnd - first)});
    first = batchEnd;
  }
}

// Draws the batches of that range under the states, indices and stream already set.
void DrawIndexedBatches(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT vertexCount, UINT startIndex,
                        UINT triangles);
