#pragma once
#include <d3dx9.h>

#include <algorithm>

#include "player/render/buffer_lock.h"
#include "player/render/com_ref.h"
#include "player/render/vertex_formats.h"
#include "player/render/vertex_writers.h"
#include "player/scene/frame.h"

// A frame with one vertex buffer: the base of every mesh record and of the coloured and
// textured screen rectangles. The record knows its vertex layout, so typed writes and draws
// never read a buffer with the wrong one. Copies share the buffer, each holding a reference.
class VertexMesh : public DS_Frame {
 public:
  IDirect3DVertexBuffer9* VertexBuffer() const { return vertices_.Get(); }
  UINT VertexCount() const { return vertexCount_; }
  D3DPRIMITIVETYPE PrimitiveType() const { return primitiveType_; }
  UINT PrimitiveCount() const { return primitiveCount_; }
  DWORD Fvf() const { return fvf_; }
  UINT Stride() const { return stride_; }

  // Binds the buffer and draws its primitives under the current states; nothing without one.
  void DrawPrimitives(IDirect3DDevice9* device) const;

 protected:
  VertexMesh(DWORD fvf, UINT stride) : fvf_(fvf), stride_(stride) {}

  // Releases the buffer and makes one of `count` vertices in this layout (write-only,
  // managed). On failure no buffer is left and the count is 0.
  bool RecreateVertexBuffer(UINT count);
  // Changes the layout for the next buffer; the old buffer goes.
  void SetLayout(DWORD fvf, UINT stride);

  // Typed write into the whole buffer; skipped when there is none, the lock fails, or V is
  // not this record's layout.
  template <class V, class Write>
  bool WriteVertices(Write&& write) {
    if (sizeof(V) != stride_ || V::kFVF != fvf_) return false;
    return WriteLocked<V>(vertices_.Get(), write);
  }

  ComRef<IDirect3DVertexBuffer9> vertices_;
  UINT vertexCount_ = 0;
  D3DPRIMITIVETYPE primitiveType_ = D3DPT_TRIANGLESTRIP;
  UINT primitiveCount_ = 0;

 private:
  DWORD fvf_;
  UINT stride_;
};

// A vertex mesh of one fixed layout.
template <class V>
class DS_SimpleMesh : public VertexMesh {
 public:
  DS_SimpleMesh() : VertexMesh(V::kFVF, sizeof(V)) {}
};

// A vertex mesh with a 16-bit index buffer, drawn as an indexed triangle list.
//
// Particle counts change every frame; the buffers must not. The mesh keeps the capacity it
// made apart from the counts it draws and makes buffers again only when a request exceeds
// that capacity. A vertex request is clamped to what 16-bit indices address, except for a
// quad mesh of more than kMaxQuads quads, which is drawn in batches (quad_batches.h).
template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
 public:
  // Room for n vertices; draws n. Returns the count made room for (0 when a buffer could
  // not be made).
  UINT ReserveVertices(UINT n);
  // Room for n quads (at most kMaxQuads) with the quad index pattern; draws 4n vertices.
  // The indexed primitive count is left to the caller. Returns the quads made room for.
  UINT AllocateQuads(UINT n);
  // The same for up to kMaxObjectSprites quads: past kMaxQuads the index buffer holds one
  // batch's pattern and the draws go batch by batch.
  UINT AllocateQuadBatches(UINT n);
  // Room for n vertices and m triangles whose indices the caller writes; draws n vertices
  // and m triangles. False when a buffer could not be made.
  bool Reserve(UINT n, UINT m);
  // Draws a loaded mesh's buffers as they are, sharing them: n vertices and m triangles as a
  // triangle list. More vertices than 16-bit indices address leave the mesh empty.
  void ShareBuffers(const ComRef<IDirect3DVertexBuffer9>& vertices, UINT n,
                    const ComRef<IDirect3DIndexBuffer9>& indices, UINT m);

  // How many triangles Draw draws, at most TriangleCapacity.
  void SetIndexedPrimitiveCount(UINT triangles) {
    indexedPrimitiveCount_ = std::min(triangles, TriangleCapacity());
  }
  UINT IndexedPrimitiveCount() const { return indexedPrimitiveCount_; }
  UINT VertexCapacity() const { return vertexCapacity_; }
  UINT IndexCapacity() const { return indexCapacity_; }  // triangles
  // The triangles a draw may cover: the index capacity, or every quad of a batched mesh.
  UINT TriangleCapacity() const {
    return this->vertexCount_ > kMaxVertices ? 2 * (this->vertexCount_ / 4) : indexCapacity_;
  }
  IDirect3DIndexBuffer9* IndexBuffer() const { return indices_.Get(); }

  // Typed writes for the caller's own data. Writing indices ends the quad pattern.
  template <class Write>
  bool WriteVertexData(Write&& write) {
    return this->template WriteVertices<V>(write);
  }
  template <class Write>
  bool WriteIndexData(Write&& write) {
    patternQuads_ = 0;
    return WriteLocked<uint16_t>(indices_.Get(), write);
  }

  // Every pass of `technique` over the mesh, with the current scene context's view,
  // projection and world for the frame matrix. Effect parameters are set beforehand;
  // nothing is drawn without an effect, buffers or a current scene context.
  void Draw(ID3DXEffect* effect, D3DXHANDLE technique) const;

 private:
  UINT MakeVertexRoom(UINT n);
  UINT MakeQuadRoom(UINT n);
  bool GrowIndices(UINT triangles);

  ComRef<IDirect3DIndexBuffer9> indices_;
  UINT vertexCapacity_ = 0;
  UINT indexCapacity_ = 0;
  UINT indexedPrimitiveCount_ = 0;
  UINT patternQuads_ = 0;  // quads whose pattern the index buffer holds
};

using MeshBufferTex2 = DS_IndexedMesh<DX_V::PCT2>;

// Most triangles one indexed mesh holds: enough to cover its vertices twice over.
constexpr UINT kMaxTriangles = 2 * kMaxVertices;

extern template class DS_IndexedMesh<DX_V::PCT>;
extern template class DS_IndexedMesh<DX_V::PCT2>;
extern template class DS_IndexedMesh<DX_V::PNT>;
