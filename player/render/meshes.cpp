/*
 * Manages vertex and index buffers whose capacity is kept apart from the counts drawn and grows by
 * doubling within a limit. Each public request clamps its size, then goes through MakeVertexRoom
 * and GrowIndices. Quad requests also write the shared quad index pattern once. ShareBuffers
 * adopts a loaded mesh's buffers instead. Draw binds the buffers in every effect pass and hands
 * the range to DrawIndexedBatches, which splits meshes beyond 16-bit reach.
 */
#include "player/render/meshes.h"

#include <cstdint>

#include "player/render/device.h"
#include "player/render/quad_batches.h"
#include "player/render/scene_context.h"

void VertexMesh::DrawPrimitives(IDirect3DDevice9* device) const {
  if (!device || !vertices_ || primitiveCount_ == 0) return;
  device->SetFVF(fvf_);
  device->SetStreamSource(0, vertices_.Get(), 0, stride_);
  device->DrawPrimitive(primitiveType_, 0, primitiveCount_);
}

bool VertexMesh::RecreateVertexBuffer(UINT count) {
  // The byte size is count times stride; a failed make leaves the vertex count 0 along with the
  // buffer.
  const bool made = vertices_.Make(count * stride_, fvf_, writes_);
  vertexCount_ = made ? count : 0;
  return made;
}

void VertexMesh::SetLayout(DWORD fvf, UINT stride) {
  // An unchanged layout keeps the buffer; a new one drops it, because its bytes were laid out for
  // the old stride.
  if (fvf == fvf_ && stride == stride_) return;
  vertices_.Reset();
  vertexCount_ = 0;
  fvf_ = fvf;
  stride_ = stride;
}

namespace {

// The capacity that makes room for `asked` when `capacity` is too small: twice the old one,
// within `limit`, or what was asked if that is more. A count that grows a little every frame
// then makes its buffer again a logarithmic number of times, not every frame.
UINT GrownCapacity(UINT capacity, UINT asked, UINT limit) {
  // Doubling in 64 bits keeps a large capacity from wrapping: capacity 100, asked 150, limit 1000
  // gives max(150, min(200, 1000)) = 200; capacity 600 gives min(1200, 1000) = 1000.
  return std::max(asked, static_cast<UINT>(std::min<uint64_t>(2 * uint64_t{capacity}, limit)));
}

}  // namespace

template <class V>
UINT DS_IndexedMesh<V>::ReserveVertices(UINT n) {
  return MakeVertexRoom(std::min<UINT>(n, kMaxVertices), kMaxVertices);
}

template <class V>
UINT DS_IndexedMesh<V>::MakeVertexRoom(UINT n, UINT limit) {
  // Only a request past the capacity makes the buffer again; a failed make leaves capacity and
  // count 0.
  if (n > vertexCapacity_) {
    const UINT capacity = GrownCapacity(vertexCapacity_, n, limit);
    vertexCapacity_ = this->RecreateVertexBuffer(capacity) ? capacity : 0;
    if (vertexCapacity_ == 0) n = 0;
  }
  this->vertexCount_ = n;
  // A zero non-indexed count keeps DrawPrimitives from drawing this mesh; Draw uses
  // indexedPrimitiveCount_ instead.
  this->primitiveCount_ = 0;
  this->primitiveType_ = D3DPT_TRIANGLELIST;
  return n;
}

template <class V>
bool DS_IndexedMesh<V>::GrowIndices(UINT triangles, UINT limit, BufferWrites writes) {
  // A buffer made for the other kind of writes, dynamic or write-once, is made again even when it
  // is large enough.
  const bool otherUse = indices_ && indices_.IsDynamic() != (writes == BufferWrites::kRewritten);
  if (triangles <= indexCapacity_ && !otherUse) return true;
  // A buffer made again holds no quad pattern yet.
  patternQuads_ = 0;
  // Capacity only grows, also when the use changes.
  triangles = triangles <= indexCapacity_ ? indexCapacity_ : GrownCapacity(indexCapacity_, triangles, limit);
  const bool made = indices_.Make(triangles * 3 * sizeof(uint16_t), D3DFMT_INDEX16, writes);
  indexCapacity_ = made ? triangles : 0;
  // After a failure the capacity is 0, so the drawn triangle count also drops to 0.
  indexedPrimitiveCount_ = std::min(indexedPrimitiveCount_, indexCapacity_);
  return made;
}

template <class V>
UINT DS_IndexedMesh<V>::AllocateQuads(UINT n) {
  return MakeQuadRoom(std::min<UINT>(n, kMaxQuads), kMaxQuads);
}

template <class V>
UINT DS_IndexedMesh<V>::AllocateQuadBatches(UINT n) {
  return MakeQuadRoom(std::min<UINT>(n, kMaxObjectSprites), kMaxObjectSprites);
}

template <class V>
UINT DS_IndexedMesh<V>::MakeQuadRoom(UINT n, UINT limit) {
  // A batched request needs only one batch's indices: n = kMaxQuads + 10 asks for 4n vertices but
  // only 2 x kMaxQuads triangles.
  const UINT batch = std::min<UINT>(n, kMaxQuads);
  if (MakeVertexRoom(4 * n, 4 * limit) < 4 * n || !GrowIndices(2 * batch, 2 * kMaxQuads, BufferWrites::kOnce))
    return 0;
  if (batch > patternQuads_) {
    // The pattern is the same for every buffer and batch, so it is written once for the
    // whole capacity that 16-bit indices reach.
    const UINT quads = std::min<UINT>(indexCapacity_ / 2, kMaxQuads);
    // patternQuads_ rises only when the write succeeds, so a failed lock is tried again on the
    // next request.
    if (indices_.template Write<uint16_t>(6 * quads * sizeof(uint16_t),
                                          [&](uint16_t* out) { WriteQuadIndices(out, 0, quads); }))
      patternQuads_ = quads;
  }
  return n;
}

template <class V>
bool DS_IndexedMesh<V>::Reserve(UINT n, UINT m) {
  m = std::min(m, kMaxTriangles);
  const bool indices = GrowIndices(m, kMaxTriangles, BufferWrites::kRewritten);
  // The vertices are attempted even when the indices failed; true needs both to get the full
  // request.
  const bool vertices = ReserveVertices(n) == n;
  indexedPrimitiveCount_ = indices ? m : 0;
  return indices && vertices;
}

template <class V>
void DS_IndexedMesh<V>::ShareBuffers(const ComRef<IDirect3DVertexBuffer9>& vertices, UINT n,
                                     const ComRef<IDirect3DIndexBuffer9>& indices, UINT m) {
  // Without both buffers, or with more vertices than 16-bit indices reach, the mesh shares nulls
  // and draws nothing.
  const bool usable = vertices && indices && n <= kMaxVertices;
  this->vertices_.Share(usable ? vertices : nullptr);
  indices_.Share(usable ? indices : nullptr);
  this->vertexCount_ = vertexCapacity_ = usable ? n : 0;
  indexCapacity_ = indexedPrimitiveCount_ = usable ? m : 0;
  // A shared index buffer is not assumed to hold the quad pattern.
  patternQuads_ = 0;
  this->primitiveCount_ = 0;
  this->primitiveType_ = D3DPT_TRIANGLELIST;
}

template <class V>
void DS_IndexedMesh<V>::Draw(ID3DXEffect* effect, D3DXHANDLE technique) const {
  SceneContext* context = SceneContext::Current();
  IDirect3DDevice9* device = CurrentDevice();
  if (!effect || !context || !device || !this->vertices_ || !indices_ || indexedPrimitiveCount_ == 0) return;
  device->SetTransform(D3DTS_VIEW, &context->View());
  device->SetTransform(D3DTS_PROJECTION, &context->Projection());
  // The world comes from the scene context, so the zoom and layer offset apply to this mesh's
  // frame matrix.
  context->SetWorldTransform(this->world);
  effect->SetTechnique(technique);
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT i = 0; i < passes; ++i) {
    effect->BeginPass(i);
    device->SetIndices(indices_.Get());
    device->SetFVF(V::kFVF);
    device->SetStreamSource(0, this->vertices_.Get(), 0, sizeof(V));
    // The vertex count lets the splitter choose between one draw and quad batches.
    DrawIndexedBatches(device, this->primitiveType_, this->vertexCount_, 0, indexedPrimitiveCount_);
    effect->EndPass();
  }
  effect->End();
}

template class DS_IndexedMesh<DX_V::PCT>;
template class DS_IndexedMesh<DX_V::PCT2>;
template class DS_IndexedMesh<DX_V::PNT>;
