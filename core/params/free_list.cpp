#include "core/params/free_list.h"

#include <cstdint>

namespace free_list {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB
// Chunks are aligned to their size, so a block finds its chunk, and so its pool, from its
// own address.
constexpr std::size_t kChunkBytes = 16384;

struct FreeBlock {
  FreeBlock* next;
};

struct alignas(kGranule) ChunkHeader {
  Pool* pool;
  ChunkHeader* next;
};

// A class's free blocks, in the order they were freed.
struct FreeQueue {
  FreeBlock* head = nullptr;
  FreeBlock* tail = nullptr;
};

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGranule; }

ChunkHeader* ChunkOf(const void* block) {
  return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
}

}  // namespace

// New blocks of every class are cut one after another from the newest chunk, so the blocks
// of one particle (its record, routines, holders and list links) lie side by side; and since
// a system makes each particle the same way, a newborn reuses a dead one's blocks in place.
struct Pool {
  FreeQueue classes[kClasses];
  ChunkHeader* chunks = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::size_t out = 0;
  bool owned = true;

  ~Pool() {
    while (ChunkHeader* chunk = chunks) {
      chunks = chunk->next;
      ::operator delete(chunk, std::align_val_t(kChunkBytes));
    }
  }

  void* Take(std::size_t c) {
    FreeQueue& queue = classes[c];
    ++out;
    if (FreeBlock* block = queue.head) {
      queue.head = block->next;
      if (!queue.head) queue.tail = nullptr;
      return block;
    }
    const std::size_t bytes = (c + 1) * kGranule;
    if (static_cast<std::size_t>(end - next) < bytes) {
      auto* chunk = static_cast<ChunkHeader*>(::operator new(kChunkBytes, std::align_val_t(kChunkBytes)));
      chunk->pool = this;
      chunk->next = chunks;
      chunks = chunk;
      next = reinterpret_cast<char*>(chunk + 1);
      end = reinterpret_cast<char*>(chunk) + kChunkBytes;
    }
    void* block = next;
    next += bytes;
    return block;
  }

  // Oldest first: a system that renews its particles in order reuses their blocks in order.
  void Give(void* memory, std::size_t c) {
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = nullptr;
    FreeQueue& queue = classes[c];
    if (queue.tail) {
      queue.tail->next = block;
    } else {
      queue.head = block;
    }
    queue.tail = block;
    --out;
  }
};

namespace {

// A thread's own pool is made at its first allocation and kept: blocks left in it when the
// thread ends stay allocated; they are few and small.
thread_local Pool* threadPool = nullptr;
thread_local Pool* currentPool = nullptr;

Pool* CurrentPool() {
  if (currentPool) return currentPool;
  if (!threadPool) threadPool = new Pool;
  return threadPool;
}

}  // namespace

void* Allocate(std::size_t bytes) {
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) return ::operator new(bytes);
  return CurrentPool()->Take(c);
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  Pool* pool = ChunkOf(block)->pool;
  pool->Give(block, c);
  if (!pool->owned && pool->out == 0) delete pool;
}

}  // namespace free_list

FreeListStorage::FreeListStorage() : pool_(new free_list::Pool) {}

FreeListStorage::~FreeListStorage() {
  if (pool_->out == 0) {
    delete pool_;
  } else {
    pool_->owned = false;
  }
}

FreeListStorage::Scope::Scope(const FreeListStorage& storage) : previous_(free_list::currentPool) {
  free_list::currentPool = storage.pool_;
}

FreeListStorage::Scope::~Scope() { free_list::currentPool = previous_; }

bool FreeListStorage::Holds(const void* block) const { return free_list::ChunkOf(block)->pool == pool_; }

std::size_t FreeListStorage::BlocksOut() const { return pool_->out; }
