/*
 * Issues one DrawIndexedPrimitive per batch that ForEachIndexedBatch yields, with minimum index 0
 * and the batch's own base vertex.
 */
#include "player/render/quad_batches.h"

void DrawIndexedBatches(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT vertexCount, UINT startIndex,
                        UINT triangles) {
  if (!device) return;
  ForEachIndexedBatch(vertexCount, startIndex, triangles, [&](const IndexedBatch& batch) {
    device->DrawIndexedPrimitive(type, batch.baseVertex, 0, batch.vertexCount, batch.startIndex,
                                 batch.triangles);
  });
}
