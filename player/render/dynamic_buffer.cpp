/*
 * Creates dynamic, write-only default-pool buffers and refills them from the kept copy. Make is
 * the single creation path, used by the constructor, Remake and RestoreDeviceObjects. The Create
 * overloads pick the vertex or index call by the out-parameter's type.
 */
#include "player/render/dynamic_buffer.h"

#include "player/document/doc_res_manager.h"
#include "player/render/device.h"

namespace {

constexpr DWORD kDynamicUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

HRESULT Create(IDirect3DDevice9* device, UINT bytes, DWORD format, IDirect3DVertexBuffer9** out) {
  return device->CreateVertexBuffer(bytes, kDynamicUsage, format, D3DPOOL_DEFAULT, out, nullptr);
}

HRESULT Create(IDirect3DDevice9* device, UINT bytes, DWORD format, IDirect3DIndexBuffer9** out) {
  return device->CreateIndexBuffer(bytes, kDynamicUsage, static_cast<D3DFORMAT>(format), D3DPOOL_DEFAULT, out,
                                   nullptr);
}

}  // namespace

template <class Buffer>
DynamicBuffer<Buffer>::DynamicBuffer(UINT bytes, DWORD format)
    : bytes_(bytes), format_(format), contents_(bytes) {
  Make();
}

template <class Buffer>
DynamicBuffer<Buffer>::DynamicBuffer(const DynamicBuffer& other)
    : QXI_LosableObj(other),
      buffer_(other.buffer_),
      bytes_(other.bytes_),
      format_(other.format_),
      contents_(other.contents_),
      kept_(other.kept_) {
  // A copy without a document of its own joins the other's, so its reference is also released
  // before a reset.
  if (!Document() && other.Document()) other.Document()->RegisterLosable(ResourceKey(Name(), 0), this);
}

template <class Buffer>
void DynamicBuffer<Buffer>::Remake(UINT bytes, DWORD format) {
  bytes_ = bytes;
  format_ = format;
  contents_.resize(bytes);
  // Nothing is kept for the new buffer, so Make leaves it unwritten until the next Write.
  kept_ = 0;
  Make();
}

template <class Buffer>
bool DynamicBuffer<Buffer>::WriteKept() {
  return WriteLocked<uint8_t>(buffer_.Get(), kept_, D3DLOCK_DISCARD,
                              [&](uint8_t* out) { std::memcpy(out, contents_.data(), kept_); });
}

template <class Buffer>
void DynamicBuffer<Buffer>::Make() {
  // Receive releases the old buffer first, so without a device, at size 0 or after a failed
  // create, Get() is null.
  Buffer** slot = buffer_.Receive();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || bytes_ == 0) return;
  if (FAILED(Create(device, bytes_, format_, slot))) return;
  if (kept_ > 0) WriteKept();
}

template class DynamicBuffer<IDirect3DVertexBuffer9>;
template class DynamicBuffer<IDirect3DIndexBuffer9>;
