#pragma once
#include <cstddef>
#include <memory>
#include <new>

// Recycled small blocks, for objects that are made and dropped every frame (particle
// records, their routines and transforms, shared-pointer holders): a dropped block goes on a
// free list of its size class and the next allocation of that class takes it back, so
// steady state allocates nothing. Each thread keeps its own lists. An owner with a storage
// of its own (FreeListStorage) makes it the thread's source of blocks while it works.
// Blocks above the largest class come from the global operator new.
namespace free_list {

void* Allocate(std::size_t bytes);
// `bytes` must be the size the block was allocated with. A storage's block goes back to its
// storage, whichever is open, or is refused on a thread the storage does not serve; any
// other goes on the thread's lists.
void Free(void* block, std::size_t bytes) noexcept;

struct Pool;
struct Lane;

}  // namespace free_list

// Free-list blocks owned by one object (a particle system): what is allocated while one of
// its scopes is open comes from its chunks, cut in the order asked for and reused oldest
// first, so the blocks the owner makes in turn lie side by side and stay so as it renews
// them. A block may outlive its owner (a particle handed to another list): the chunks go
// back to the heap with the later of the owner and its last block. A storage serves one
// thread, the one that opens its scopes: a block of it freed on another thread is refused,
// left as it is and counted out, so that the storage and its chunks stay (a leak, never a
// write into lists of another thread). Frees on its own thread pay nothing for the check.
class FreeListStorage {
 public:
  FreeListStorage();
  // A copy starts a pool of its own.
  FreeListStorage(const FreeListStorage&) : FreeListStorage() {}
  FreeListStorage& operator=(const FreeListStorage&) { return *this; }
  ~FreeListStorage();

  // Makes the storage the thread's pool until the scope ends; scopes nest.
  class Scope {
   public:
    explicit Scope(const FreeListStorage& storage);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    free_list::Pool* previous_;
  };

  // Within the scope of whichever storage the thread has open, keeps what is allocated for
  // `owner` apart from the storage's other blocks, in chunks of the owner's own, until the
  // lane ends; lanes nest. With no storage open it does nothing. An owner's lane is made at
  // its first use, in the order then asked for, and kept with the storage.
  class Lane {
   public:
    enum class Order {
      // Freed blocks are reused oldest first: an owner that frees in the order it made
      // keeps its blocks in that order.
      kOldestFirst,
      // Each block is cut after the one made before, whatever order blocks are freed in,
      // and a chunk is cut again once all its blocks are back: what the owner makes lies in
      // the order it was made, a little spread by the holes of the freed. While holes
      // would hold more than the blocks out (blocks outliving their neighbours pin their
      // chunks), freed blocks are reused instead, from the storage's shared chunks.
      kInTurn,
    };
    explicit Lane(const void* owner, Order order = Order::kOldestFirst);
    ~Lane();
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

   private:
    free_list::Pool* pool_;
    free_list::Lane* previous_ = nullptr;
  };

  // Whether `block`, a block of at most the largest class, came from this storage.
  bool Holds(const void* block) const;
  // The blocks allocated from this storage and not yet freed.
  std::size_t BlocksOut() const;

 private:
  free_list::Pool* pool_;
};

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
