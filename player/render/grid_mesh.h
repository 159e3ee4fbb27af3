#pragma once
#include "player/render/meshes.h"

// Makes `buffer` a grid index buffer for columns x rows vertices (two triangles a cell, see
// WriteGridIndices) and returns its triangle count; 0, with no buffer, for a grid without
// cells or when the buffer cannot be made.
UINT CreateGridIndexBuffer(ComRef<IDirect3DIndexBuffer9>& buffer, UINT columns, UINT rows);

// A grid of (n1 + 1) x (n2 + 1) position-texture vertices filled bilinearly from four
// corners, for effects and pictures that draw their own quad.
//
// 16-bit indices reach 65,536 vertices, so a larger grid draws in batches of whole rows:
// the index buffer covers one batch and each batch starts at its own base vertex.
class GridMesh : public DS_SimpleMesh<DX_V::PT> {
 public:
  struct Batch {
    INT baseVertex;
    UINT vertexCount;
    UINT triangles;
  };

  // n1 x n2 cells: (re)makes both buffers. n1 is clamped so that two rows fit one batch,
  // n2 so that the grid stays within kMaxGridVertices.
  void SetGrid(UINT n1, UINT n2);

  // Bilinear fill from corners c0 bottom-left, c1 top-left, c2 bottom-right, c3 top-right.
  void Fill(const GridCorner& c0, const GridCorner& c1, const GridCorner& c2, const GridCorner& c3);
  // From a quad's corner positions, in the order top-left, bottom-left, top-right,
  // bottom-right, with texture coordinates spanning u0..u0 + du and v0..v0 + dv.
  void FillFromQuad(const D3DXVECTOR3 (&quad)[4], float u, float v);
  void FillFromQuadUV(const D3DXVECTOR3 (&quad)[4], float u0, float v0, float du, float dv);

  UINT Columns() const { return n1_; }
  UINT Rows() const { return n2_; }
  UINT BatchCount() const;
  Batch BatchAt(UINT i) const;
  // Binds the buffers and draws every batch under the current states and pass.
  void DrawBatches(IDirect3DDevice9* device) const;

  static constexpr UINT kMaxGridVertices = 1u << 20;

 private:
  ComRef<IDirect3DIndexBuffer9> indices_;
  UINT n1_ = 0;
  UINT n2_ = 0;
  UINT rowsPerBatch_ = 0;
};
