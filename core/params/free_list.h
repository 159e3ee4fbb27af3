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

// From the lists of the pool whose scope is open on this thread, else the thread's own.
void* Allocate(std::size_t bytes);
// `bytes` must be the size the block was allocated with. The block goes on the lists that
// Allocate would take from now.
void Free(void* block, std::size_t bytes) noexcept;

struct Lists;

// Lists of one owner's own (a particle system's storage), refilled from chunks of its own
// that grow to 64 KiB: what one system makes while its scope is open lies together, in the
// order it was made, and what it drops there it takes back, so its frames walk memory
// mostly in order and a warm system allocates nothing. Chunks are never given back to the
// heap, so a block may be freed into other lists than the ones it came from and serves
// there; a pool that ends hands its free blocks to the thread's lists.
class Pool {
 public:
  Pool();
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Whether `block` lies in one of the pool's chunks.
  bool Owns(const void* block) const;

  // While it lives, Allocate and Free on this thread use the pool; scopes nest.
  class Scope {
   public:
    explicit Scope(Pool& pool);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Lists* previous_;
  };

 private:
  Lists* lists_;
};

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
