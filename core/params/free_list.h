#pragma once
#include <cstddef>
#include <memory>
#include <new>

// Recycled small blocks, for objects that are made and dropped every frame (particle
// records, their transforms and shared-pointer holders): a dropped block goes on a free
// list of its size class and the next allocation of that class takes it back, so steady
// state allocates nothing. Each thread keeps its own lists. Blocks above the largest
// class come from the global operator new.
namespace free_list {

void* Allocate(std::size_t bytes);
// `bytes` must be the size the block was allocated with.
void Free(void* block, std::size_t bytes) noexcept;

}  // namespace free_list

// Class-level allocation through the free lists: `class X : public FreeListAllocated`.
// A polymorphic class needs a virtual destructor, so that the size handed back is the
// dynamic type's.
struct FreeListAllocated {
  static void* operator new(std::size_t bytes) { return free_list::Allocate(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { free_list::Free(block, bytes); }
};

// A standard allocator on the free lists, for the small vectors each particle owns.
template <class T>
struct FreeListAllocator {
  using value_type = T;
  FreeListAllocator() = default;
  template <class U>
  FreeListAllocator(const FreeListAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(free_list::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { free_list::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const FreeListAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const FreeListAllocator<U>&) const noexcept {
    return false;
  }
};
