#pragma once
#include <d3dx9.h>

#include <algorithm>

#include "player/render/buffer_slot.h"
#include "player/render/com_ref.h"
#include "player/render/vertex_formats.h"
#include "player/render/vertex_writers.h"
#include "player/scene/frame.h"

// A frame with one vertex buffer: the base of every mesh record and of the coloured and
// textured screen rectangles. The record knows its vertex layout, so typed writes and draws
// never read a buffer with the wrong one. Copies share the buffer, each holding a reference.
//
// A record whose vertices are written again and again keeps them in a dynamic buffer
// (BufferSlot): each write then locks only the vertices written, without waiting for the
// device.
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
  VertexMesh(DWORD fvf, UINT stride, BufferWrites writes) : fvf_(fvf), stride_(stride), writes_(writes) {}

  // Releases the buffer and makes one of `count` vertices in this layout (write-only, where
  // the record's writes want it). On failure no buffer is left and the count is 0.
  bool RecreateVertexBuffer(UINT count);
  // Changes the layout for the next buffer; the old buffer goes.
  void SetLayout(DWORD fvf, UINT stride);

  // Typed write of the first `count` vertices in one lock over them (BufferSlot::Write).
  // Skipped when there is no buffer, the lock fails, or V is not this record's layout.
  template <class V, class Write>
  bool WriteVertices(UINT count, Write&& write) {
    if (sizeof(V) != stride_ || V::kFVF != fvf_) return false;
    return vertices_.template Write<V>(count * stride_, write);
  }
  template <class V, class Write>
  bool WriteVertices(Write&& write) {
    return WriteVertices<V>(vertexCount_, write);
  }

  BufferSlot<IDirect3DVertexBuffer9> vertices_;
  UINT vertexCount_ = 0;
  D3DPRIMITIVETYPE primitiveType_ = D3DPT_TRIANGLESTRIP;
  UINT primitiveCount_ = 0;

 private:
  DWORD fvf_;
  UINT stride_;
  BufferWrites writes_;
};

// A vertex mesh of one fixed layout.
template <class V>
class DS_SimpleMesh : public VertexMesh {
 public:
  explicit DS_SimpleMesh(BufferWrites writes = BufferWrites::kOnce)
      : VertexMesh(V::kFVF, sizeof(V), writes) {}
};

// A vertex mesh with a 16-bit index buffer, drawn as an indexed triangle list.
//
// Particle counts change every frame; the buffers must not. The mesh keeps the capacity it
// made apart from the counts it draws and makes buffers again only when a request exceeds
// that capacity, then at least doubling it (within the request's bound), so that a count
// growing frame by frame makes them again only now and then. A vertex request is clamped to what 16-bit
// indices address, except for a quad mesh of more than kMaxQuads quads, which is drawn in batches
// (quad_batches.h).
//
// Vertices, written frame after frame, live in a dynamic buffer, and so do indices the
// caller writes; the quad pattern is written once and stays managed.
template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
 public:
  DS_IndexedMesh() : DS_SimpleMesh<V>(BufferWrites::kRewritten) {}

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

  // Typed writes for the caller's own data, in one lock each that covers only what is
  // written: the first `count` vertices or indices; a count beyond the capacity writes
  // nothing. Without a count, what the mesh draws: VertexCount() vertices,
  // 3 x IndexedPrimitiveCount() indices. Writing indices ends the quad pattern.
  template <class Write>
  bool WriteVertexData(UINT count, Write&& write) {
    return count <= vertexCapacity_ && this->template WriteVertices<V>(count, write);
  }
  template <class Write>
  bool WriteVertexData(Write&& write) {
    return WriteVertexData(this->vertexCount_, write);
  }
  template <class Write>
  bool WriteIndexData(UINT count, Write&& write) {
    if (count > 3 * indexCapacity_) return false;
    patternQuads_ = 0;
    return indices_.template Write<uint16_t>(count * sizeof(uint16_t), write);
  }
  template <class Write>
  bool WriteIndexData(Write&& write) {
    return WriteIndexData(3 * indexedPrimitiveCount_, write);
  }

  // Every pass of `technique` over the mesh, with the current scene context's view,
  // projection and world for the frame matrix. Effect parameters are set beforehand;
  // nothing is drawn without an effect, buffers or a current scene context.
  void Draw(ID3DXEffect* effect, D3DXHANDLE technique) const;

 private:
  // Room for n vertices (n quads, n triangles), growing the capacity by doubling up to
  // `limit`.
  UINT MakeVertexRoom(UINT n, UINT limit);
  UINT MakeQuadRoom(UINT n, UINT limit);
  // Room for `triangles` in an index buffer of the kind asked for; a buffer of the other
  // kind is made again.
  bool GrowIndices(UINT triangles, UINT limit, BufferWrites writes);

  BufferSlot<IDirect3DIndexBuffer9> indices_;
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
