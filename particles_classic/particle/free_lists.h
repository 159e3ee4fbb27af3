#pragma once
#include <cstddef>

// Blocks of small fixed sizes that are kept for reuse once freed, so that particles, their
// routines, counted holders and list nodes cost no heap call once a system has warmed up.
// Main thread only: the lists are not locked. Blocks above the largest size class go to
// the heap as usual.
void* FreeListAllocate(size_t size);
void FreeListRelease(void* block, size_t size);

// Gives a class (and its subclasses) its storage from the free lists.
class FreeListObject {
 public:
  static void* operator new(size_t size) { return FreeListAllocate(size); }
  static void operator delete(void* block, size_t size) { FreeListRelease(block, size); }
};

// A standard-library allocator over the free lists, for the nodes of particle and routine
// lists. Stateless, so lists may splice nodes between each other.
template <class T>
struct FreeListAllocator {
  using value_type = T;

  FreeListAllocator() = default;
  template <class U>
  FreeListAllocator(const FreeListAllocator<U>&) {}

  T* allocate(size_t n) { return static_cast<T*>(FreeListAllocate(n * sizeof(T))); }
  void deallocate(T* block, size_t n) { FreeListRelease(block, n * sizeof(T)); }

  template <class U>
  bool operator==(const FreeListAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const FreeListAllocator<U>&) const { return false; }
};

// The holder source that a type's header names for DS_SafePtr (core/params/safe_ptr.h).
struct FreeListHolderSource {
  static constexpr bool kFromHeap = false;
  static void* Allocate(size_t size) { return FreeListAllocate(size); }
  static void Release(void* block, size_t size) { FreeListRelease(block, size); }
};
