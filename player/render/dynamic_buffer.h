#pragma once
#include <d3d9.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "player/render/buffer_lock.h"
#include "player/render/com_ref.h"
#include "player/render/losable_obj.h"

// A vertex or index buffer that the CPU writes again while the device may still be drawing
// from it: dynamic and write-only in the default pool, written through a lock that discards
// what it held. Such a lock hands out fresh memory at once, where a managed buffer's lock
// waits until the device is done with the buffer.
//
// A device reset destroys default-pool buffers, so the buffer is a losable object: the
// document releases it before the reset and makes it again, at the same size, after it.
// A buffer that keeps its contents writes them into the new buffer; it holds a copy of what
// was last written, for small buffers written only when their data changes. Otherwise the
// new buffer is empty, and its new generation number tells the writer to write again.
template <class Buffer>
class DynamicBuffer final : public QXI_LosableObj {
 public:
  // `format` is the vertex format of a vertex buffer and D3DFMT_INDEX16 for an index
  // buffer. Makes the buffer at once; Get() stays null when it cannot be made.
  DynamicBuffer(UINT bytes, DWORD format, bool keepsContents);
  // Shares the other's buffer, holding a reference of its own, and is registered with the
  // other's document.
  DynamicBuffer(const DynamicBuffer& other);
  DynamicBuffer& operator=(const DynamicBuffer&) = delete;

  Buffer* Get() const { return buffer_.Get(); }
  UINT Bytes() const { return bytes_; }
  // Changes with every buffer made; never 0.
  uint32_t Generation() const { return generation_; }
  bool KeepsContents() const { return keepsContents_; }

  // Locks the first `bytes` (at most the buffer's size) with D3DLOCK_DISCARD and hands them
  // to `write` as T*; a buffer that keeps its contents has them written into its copy
  // first. False, and nothing written, for 0 bytes, without a buffer or when the lock fails.
  template <class T, class Writer>
  bool Write(UINT bytes, Writer&& write) {
    if (bytes == 0 || !buffer_) return false;
    if (bytes > bytes_) bytes = bytes_;
    if (!keepsContents_) return WriteLocked<T>(buffer_.Get(), bytes, D3DLOCK_DISCARD, write);
    write(reinterpret_cast<T*>(contents_.data()));
    kept_ = bytes;
    return WriteKept();
  }

  void ReleaseDeviceObjects() override { buffer_.Reset(); }
  void RestoreDeviceObjects() override { Make(); }

 private:
  void Make();
  bool WriteKept();

  ComRef<Buffer> buffer_;
  UINT bytes_;
  DWORD format_;
  uint32_t generation_ = 0;
  bool keepsContents_;
  std::vector<uint8_t> contents_;  // of a buffer that keeps them: the last write's bytes
  UINT kept_ = 0;
};

extern template class DynamicBuffer<IDirect3DVertexBuffer9>;
extern template class DynamicBuffer<IDirect3DIndexBuffer9>;
