#pragma once
#include <d3d9.h>

#include <cstddef>
#include <vector>

// Records every Lock of a vertex or index buffer made on `device`'s implementation while it
// lives, with its range and flags, so a test can check how a frame writes its buffers:
//
//   LockRecorder locks(device());
//   RunFrame();
//   EXPECT_TRUE(locks.EachBufferAtMostOnce());
//
// It replaces the Lock entry of the platform's buffer interfaces for as long as it lives
// (every buffer of a kind shares one table) and calls the original. One at a time; calls
// from other threads are not expected.
class LockRecorder {
 public:
  struct Lock {
    const void* buffer;  // the IDirect3DVertexBuffer9 or IDirect3DIndexBuffer9
    bool vertices;       // a vertex buffer, not an index buffer
    UINT offset;
    UINT size;  // 0: the whole buffer
    DWORD flags;
  };

  explicit LockRecorder(IDirect3DDevice9* device);
  ~LockRecorder();
  LockRecorder(const LockRecorder&) = delete;
  LockRecorder& operator=(const LockRecorder&) = delete;

  const std::vector<Lock>& Locks() const { return locks_; }
  void Clear() { locks_.clear(); }
  // The locks of one buffer.
  std::vector<Lock> LocksOf(const void* buffer) const;
  // Whether no buffer was locked twice.
  bool EachBufferAtMostOnce() const;
  // Whether every lock discards or does not overwrite, so none waits for the device.
  bool NoneWaits() const;

 private:
  friend struct LockHooks;
  std::vector<Lock> locks_;
};
