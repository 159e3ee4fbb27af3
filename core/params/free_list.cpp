#include "core/params/free_list.h"

namespace free_list {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB
// A list that runs dry is refilled with blocks cut from one chunk of about this size, so
// pooled blocks lie together. Taken one by one from the heap, they would lie between the
// blocks of the objects that used them, and cut the memory of every document freed into
// holes that the heap then searches on each allocation.
constexpr std::size_t kChunkBytes = 4096;

struct FreeBlock {
  FreeBlock* next;
};

// Blocks left on a thread's lists when it ends stay allocated; they are few and small.
// Blocks are never given back to the heap, one by one or as chunks.
thread_local FreeBlock* heads[kClasses] = {};

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGranule; }

// Hands out the first block of a new chunk and lists the others.
void* Refill(std::size_t c) {
  const std::size_t size = (c + 1) * kGranule;
  const std::size_t count = kChunkBytes / size > 1 ? kChunkBytes / size : 1;
  auto* chunk = static_cast<unsigned char*>(::operator new(size* count));
  for (std::size_t i = count - 1; i > 0; --i) {
    auto* block = reinterpret_cast<FreeBlock*>(chunk + i * size);
    block->next = heads[c];
    heads[c] = block;
  }
  return chunk;
}

}  // namespace

void* Allocate(std::size_t bytes) {
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) return ::operator new(bytes);
  if (FreeBlock* block = heads[c]) {
    heads[c] = block->next;
    return block;
  }
  return Refill(c);
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = heads[c];
  heads[c] = free;
}

}  // namespace free_list
