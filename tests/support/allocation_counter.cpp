#include "support/allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement global allocation functions. This file is linked into each test program
// as an object, not from an archive, so the linker always takes these over the static C++
// runtime's own, also for the allocations the runtime's precompiled code makes.

namespace {

std::atomic<int64_t> allocations{0};
std::atomic<int64_t> allocatedBytes{0};
std::atomic<int64_t> heldBytes{0};

// The size the heap gave a block, so that a block is counted the same when it goes. This
// runtime cannot size an over-aligned block, so those count as 0.
std::size_t BlockSize(void* p, std::size_t alignment) { return alignment == 0 ? _msize(p) : 0; }

void* TryAllocate(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;  // every allocation is a distinct pointer
  void* p = alignment == 0 ? std::malloc(size) : _aligned_malloc(size, alignment);
  if (p) heldBytes.fetch_add(static_cast<int64_t>(BlockSize(p, alignment)), std::memory_order_relaxed);
  return p;
}

void Free(void* p, std::size_t alignment) noexcept {
  if (!p) return;
  heldBytes.fetch_sub(static_cast<int64_t>(BlockSize(p, alignment)), std::memory_order_relaxed);
  if (alignment == 0) {
    std::free(p);
  } else {
    _aligned_free(p);
  }
}

void* Allocate(std::size_t size, std::size_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  allocatedBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
  for (;;) {
    if (void* p = TryAllocate(size, alignment)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
  try {
    return Allocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

std::size_t Alignment(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }

}  // namespace

AllocationCounter::AllocationCounter()
    : start_(allocations.load()), startBytes_(allocatedBytes.load()), startHeld_(heldBytes.load()) {}

int64_t AllocationCounter::Count() const { return allocations.load() - start_; }

int64_t AllocationCounter::Bytes() const { return allocatedBytes.load() - startBytes_; }

int64_t AllocationCounter::Held() const { return heldBytes.load() - startHeld_; }

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t al) { return Allocate(size, Alignment(al)); }
void* operator new[](std::size_t size, std::align_val_t al) { return Allocate(size, Alignment(al)); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, Alignment(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(size, Alignment(al));
}

void operator delete(void* p) noexcept { Free(p, 0); }
void operator delete[](void* p) noexcept { Free(p, 0); }
void operator delete(void* p, std::size_t) noexcept { Free(p, 0); }
void operator delete[](void* p, std::size_t) noexcept { Free(p, 0); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p, 0); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p, 0); }
void operator delete(void* p, std::align_val_t al) noexcept { Free(p, Alignment(al)); }
void operator delete[](void* p, std::align_val_t al) noexcept { Free(p, Alignment(al)); }
void operator delete(void* p, std::size_t, std::align_val_t al) noexcept { Free(p, Alignment(al)); }
void operator delete[](void* p, std::size_t, std::align_val_t al) noexcept { Free(p, Alignment(al)); }
void operator delete(void* p, std::align_val_t al, const std::nothrow_t&) noexcept { Free(p, Alignment(al)); }
void operator delete[](void* p, std::align_val_t al, const std::nothrow_t&) noexcept {
  Free(p, Alignment(al));
}
