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
// Writers fill a copy in plain memory, which goes into the buffer in one lock over the
// bytes written. A device reset destroys default-pool buffers, so the buffer is a losable
// object: the document releases it before the reset and makes it again, at the same size,
// after it, with the copy written back, so that a writer that writes only when its data
// change loses nothing.
template <class Buffer>
class DynamicBuffer final : public QXI_LosableObj {
 public:
  // `format` is the vertex format of a vertex buffer and D3DFMT_INDEX16 for an index
  // buffer. Makes the buffer at once; Get() stays null when it cannot be made.
  DynamicBuffer(UINT bytes, DWORD format);
  // Shares the other's buffer, holding a reference of its own, and is registered with the
  // other's document.
  DynamicBuffer(const DynamicBuffer& other);
  DynamicBuffer& operator=(const DynamicBuffer&) = delete;

  Buffer* Get() const { return buffer_.Get(); }
  UINT Bytes() const { return bytes_; }

  // Releases the buffer and makes one of `bytes` in `format`, empty; the copy is kept and
  // grows only when the new buffer is larger, so making the buffer again per slide
  // allocates nothing once it has been as large.
  void Remake(UINT bytes, DWORD format);

  // Hands the copy's first `bytes` to `write` as T*, then locks them in the buffer with
  // D3DLOCK_DISCARD and copies them in. The copy keeps what earlier writes left. False, and
  // nothing written, for 0 bytes or more than the buffer holds, without a buffer or when
  // the lock fails.
  template <class T, class Writer>
  bool Write(UINT bytes, Writer&& write) {
    if (bytes == 0 || bytes > bytes_ || !buffer_) return false;
    // Made while no document was current (the project being read): the document current
    // now must know of it before the next reset.
    EnsureRegistered();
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
  std::vector<uint8_t> contents_;  // the bytes the writers wrote, aligned for any vertex
  UINT kept_ = 0;                  // how many of them the last write covered
};

extern template class DynamicBuffer<IDirect3DVertexBuffer9>;
extern template class DynamicBuffer<IDirect3DIndexBuffer9>;
