#pragma once
#include <memory>

#include "player/render/buffer_lock.h"
#include "player/render/device.h"
#include "player/render/dynamic_buffer.h"

// How a mesh record's buffer is written, which decides where it lives.
enum class BufferWrites {
  kOnce,      // written when made: managed, so a reset loses nothing
  kRewritten  // written again and again: a DynamicBuffer, whose lock does not wait
};

// One buffer of a mesh record: a managed buffer (or a loaded mesh's buffer, shared as it
// is) or a dynamic one, as its writes say. Copies of the record share the buffer, each
// holding a reference: a copy of a dynamic buffer is a losable object of its own, so each
// releases its reference before a reset, and each makes a buffer of its own after it.
template <class Buffer>
class BufferSlot {
 public:
  BufferSlot() = default;
  BufferSlot(const BufferSlot& other) { *this = other; }
  BufferSlot& operator=(const BufferSlot& other) {
    if (this == &other) return *this;
    fixed_ = other.fixed_;
    dynamic_ = other.dynamic_ ? std::make_unique<DynamicBuffer<Buffer>>(*other.dynamic_) : nullptr;
    return *this;
  }

  Buffer* Get() const { return dynamic_ ? dynamic_->Get() : fixed_.Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsDynamic() const { return dynamic_ != nullptr; }

  // Releases what it holds and makes `bytes` (`format` as for DynamicBuffer), managed or
  // dynamic as `writes` says. False, and no buffer, when it cannot be made.
  bool Make(UINT bytes, DWORD format, BufferWrites writes) {
    fixed_.Reset();
    if (writes == BufferWrites::kOnce) {
      dynamic_.reset();
      return SUCCEEDED(CreateManaged(fixed_, bytes, format));
    }
    // Without a device nothing could be made: no losable object is made for nothing.
    if (bytes == 0 || !CurrentDevice()) {
      dynamic_.reset();
      return false;
    }
    // The dynamic buffer is made again in place, keeping its copy's memory.
    if (dynamic_)
      dynamic_->Remake(bytes, format);
    else
      dynamic_ = std::make_unique<DynamicBuffer<Buffer>>(bytes, format);
    if (!dynamic_->Get()) dynamic_.reset();
    return dynamic_ != nullptr;
  }
  // Holds a buffer its maker wrote.
  void Share(const ComRef<Buffer>& buffer) {
    Reset();
    fixed_ = buffer;
  }
  void Reset() {
    fixed_.Reset();
    dynamic_.reset();
  }

  // Writes the first `bytes` as T in one lock. A managed buffer is locked over them and
  // `write` must fill them; a dynamic one hands out its copy, which keeps what earlier
  // writes left. False when nothing was written.
  template <class T, class Writer>
  bool Write(UINT bytes, Writer&& write) {
    if (bytes == 0) return false;
    if (dynamic_) return dynamic_->template Write<T>(bytes, write);
    return WriteLocked<T>(fixed_.Get(), bytes, 0, write);
  }

 private:
  static HRESULT CreateManaged(ComRef<IDirect3DVertexBuffer9>& buffer, UINT bytes, DWORD fvf) {
    return CreateManagedVertexBuffer(buffer, bytes, fvf);
  }
  static HRESULT CreateManaged(ComRef<IDirect3DIndexBuffer9>& buffer, UINT bytes, DWORD) {
    return CreateManagedIndexBuffer(buffer, bytes);
  }

  ComRef<Buffer> fixed_;
  std::unique_ptr<DynamicBuffer<Buffer>> dynamic_;
};
