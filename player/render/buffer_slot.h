#pragma once
#include <memory>

#include "player/render/buffer_lock.h"
#include "player/render/device.h"
#include "player/render/dynamic_buffer.h"

// How a mesh record's buffer is written, which decides where it lives. It starts in the
// managed pool, where a reset loses nothing. A buffer written a second time is one that
// frames write again and again, and the lock of a managed buffer would wait for the device
// to finish drawing it: unless it is written only once by design, it then moves to a
// dynamic buffer (DynamicBuffer), for good.
enum class BufferWrites {
  kOnce,          // stays managed, however often it is written
  kRewritten,     // moves; after a device reset its dynamic buffer is empty until written
  kRewrittenKept  // moves; its dynamic buffer keeps a copy of the (small) data through a reset
};

// One buffer of a mesh record: a managed buffer (or a loaded mesh's buffer, shared as it
// is), or a dynamic one once its writes have moved it. Copies of the record share the
// buffer, each holding a reference: a copy of a dynamic buffer is a losable object of its
// own, so each releases its reference before a reset, and each makes a buffer of its own
// after it.
template <class Buffer>
class BufferSlot {
 public:
  BufferSlot() = default;
  BufferSlot(const BufferSlot& other) { *this = other; }
  BufferSlot& operator=(const BufferSlot& other) {
    if (this == &other) return *this;
    fixed_ = other.fixed_;
    dynamic_ = other.dynamic_ ? std::make_unique<DynamicBuffer<Buffer>>(*other.dynamic_) : nullptr;
    bytes_ = other.bytes_;
    format_ = other.format_;
    writes_ = other.writes_;
    moved_ = other.moved_;
    fixedWritten_ = other.fixedWritten_;
    written_ = other.written_;
    return *this;
  }

  Buffer* Get() const { return dynamic_ ? dynamic_->Get() : fixed_.Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsDynamic() const { return dynamic_ != nullptr; }
  BufferWrites Writes() const { return writes_; }

  // Releases what it holds and makes `bytes` (`format` as for DynamicBuffer), written as
  // `writes` says: in the managed pool, or dynamic when writes have moved the slot before.
  // False, and no buffer, when it cannot be made.
  bool Make(UINT bytes, DWORD format, BufferWrites writes) {
    Reset();
    if (writes != writes_) moved_ = false;
    writes_ = writes;
    bytes_ = bytes;
    format_ = format;
    if (moved_) return MakeDynamic();
    return SUCCEEDED(CreateManaged(fixed_, bytes, format));
  }
  // Holds a buffer its maker wrote.
  void Share(const ComRef<Buffer>& buffer) {
    Reset();
    writes_ = BufferWrites::kOnce;
    moved_ = false;
    fixed_ = buffer;
  }
  void Reset() {
    fixed_.Reset();
    dynamic_.reset();
    fixedWritten_ = false;
  }

  // Writes the first `bytes` as T in one lock, which `write` must fill: a dynamic buffer
  // discards what it held. The second write of a managed buffer that may move makes it
  // dynamic first. False when nothing was written.
  template <class T, class Writer>
  bool Write(UINT bytes, Writer&& write) {
    if (bytes == 0) return false;
    if (!dynamic_ && fixedWritten_ && writes_ != BufferWrites::kOnce && fixed_) {
      Reset();
      moved_ = true;
      MakeDynamic();
    }
    if (!dynamic_) return fixedWritten_ = WriteLocked<T>(fixed_.Get(), bytes, 0, write);
    if (!dynamic_->template Write<T>(bytes, write)) return false;
    written_ = dynamic_->Generation();
    return true;
  }
  // Whether a dynamic buffer without a copy of its data was made since it was last
  // written: a new one, or one made again after a device reset. A writer that writes only
  // when its data change writes then too.
  bool Lost() const { return dynamic_ && !dynamic_->KeepsContents() && written_ != dynamic_->Generation(); }

 private:
  static HRESULT CreateManaged(ComRef<IDirect3DVertexBuffer9>& buffer, UINT bytes, DWORD fvf) {
    return CreateManagedVertexBuffer(buffer, bytes, fvf);
  }
  static HRESULT CreateManaged(ComRef<IDirect3DIndexBuffer9>& buffer, UINT bytes, DWORD) {
    return CreateManagedIndexBuffer(buffer, bytes);
  }
  bool MakeDynamic() {
    // Without a device nothing could be made: no losable object is made for nothing.
    if (bytes_ == 0 || !CurrentDevice()) return false;
    dynamic_ = std::make_unique<DynamicBuffer<Buffer>>(bytes_, format_, writes_ == BufferWrites::kRewrittenKept);
    if (!dynamic_->Get()) dynamic_.reset();
    return dynamic_ != nullptr;
  }

  ComRef<Buffer> fixed_;
  std::unique_ptr<DynamicBuffer<Buffer>> dynamic_;
  UINT bytes_ = 0;
  DWORD format_ = 0;
  BufferWrites writes_ = BufferWrites::kOnce;
  bool moved_ = false;         // written again: made dynamic from now on
  bool fixedWritten_ = false;  // the managed buffer was written
  uint32_t written_ = 0;       // the generation of the dynamic buffer last written
};
