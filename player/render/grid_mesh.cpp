/*
 * Builds a vertex grid whose one index buffer covers a single batch of rows, and draws the whole
 * grid as batches that share it. SetGrid clamps the sizes and makes both buffers. Fill writes the
 * vertices SetGrid sized, bilinearly from four corners. DrawBatches binds once and offsets each
 * batch by its base vertex.
 */
#include "player/render/grid_mesh.h"

#include <algorithm>

UINT CreateGridIndexBuffer(ComRef<IDirect3DIndexBuffer9>& buffer, UINT columns, UINT rows) {
  // For example, 3 columns by 2 rows give 2 cells, 4 triangles, 12 indices and 24 bytes.
  const UINT triangles = columns > 1 && rows > 1 ? 2 * (columns - 1) * (rows - 1) : 0;
  if (FAILED(CreateManagedIndexBuffer(buffer, triangles * 3 * sizeof(uint16_t)))) return 0;
  WriteLocked<uint16_t>(buffer.Get(), [&](uint16_t* out) { WriteGridIndices(out, columns, rows); });
  return triangles;
}

void GridMesh::SetGrid(UINT n1, UINT n2) {
  // n1 keeps two rows of n1 + 1 vertices within kMaxVertices, and n2 keeps (n1 + 1)(n2 + 1) within
  // kMaxGridVertices. A batch of rowsPerBatch_ rows, with (rowsPerBatch_ + 1)(n1 + 1) vertices,
  // stays within kMaxVertices.
  n1_ = std::min<UINT>(n1, kMaxVertices / 2 - 1);
  n2_ = std::min<UINT>(n2, kMaxGridVertices / (n1_ + 1) - 1);
  rowsPerBatch_ = std::min<UINT>(n2_, kMaxVertices / (n1_ + 1) - 1);
  RecreateVertexBuffer((n1_ + 1) * (n2_ + 1));
  primitiveType_ = D3DPT_TRIANGLELIST;
  primitiveCount_ = 2 * n1_ * n2_;
  CreateGridIndexBuffer(indices_, n1_ + 1, rowsPerBatch_ + 1);
}

void GridMesh::Fill(const GridCorner& c0, const GridCorner& c1, const GridCorner& c2, const GridCorner& c3) {
  WriteVertices<DX_V::PT>([&](DX_V::PT* out) { FillGrid(out, n1_, n2_, c0, c1, c2, c3); });
}

void GridMesh::FillFromQuad(const D3DXVECTOR3 (&quad)[4], float u, float v) {
  FillFromQuadUV(quad, 0, 0, u, v);
}

void GridMesh::FillFromQuadUV(const D3DXVECTOR3 (&quad)[4], float u0, float v0, float du, float dv) {
  const D3DXVECTOR3& topLeft = quad[0];
  const D3DXVECTOR3& bottomLeft = quad[1];
  const D3DXVECTOR3& topRight = quad[2];
  const D3DXVECTOR3& bottomRight = quad[3];
  Fill({bottomLeft.x, bottomLeft.y, bottomLeft.z, u0, v0 + dv}, {topLeft.x, topLeft.y, topLeft.z, u0, v0},
       {bottomRight.x, bottomRight.y, bottomRight.z, u0 + du, v0 + dv},
       {topRight.x, topRight.y, topRight.z, u0 + du, v0});
}

UINT GridMesh::BatchCount() const {
  if (!indices_ || !vertices_ || rowsPerBatch_ == 0) return 0;
  return (n2_ + rowsPerBatch_ - 1) / rowsPerBatch_;
}

GridMesh::Batch GridMesh::BatchAt(UINT i) const {
  const UINT firstRow = i * rowsPerBatch_;
  // The last batch takes the leftover rows. With n1 3, n2 5 and 2 rows a batch, batch 2 starts at
  // row 4 and vertex 16, and draws 1 row: 8 vertices, 6 triangles.
  const UINT rows = std::min(rowsPerBatch_, n2_ - firstRow);
  return {static_cast<INT>(firstRow * (n1_ + 1)), (rows + 1) * (n1_ + 1), 2 * n1_ * rows};
}

void GridMesh::DrawBatches(IDirect3DDevice9* device) const {
  const UINT count = BatchCount();
  if (!device || count == 0) return;
  device->SetIndices(indices_.Get());
  device->SetFVF(DX_V::PT::kFVF);
  device->SetStreamSource(0, vertices_.Get(), 0, sizeof(DX_V::PT));
  for (UINT i = 0; i < count; ++i) {
    const Batch batch = BatchAt(i);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, batch.baseVertex, 0, batch.vertexCount, 0,
                                 batch.triangles);
  }
}
