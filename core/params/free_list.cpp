#include "core/params/free_list.h"

#include <vector>

namespace free_list {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB
// A list that runs dry is refilled with blocks cut from one chunk of about this size, so
// pooled blocks lie together. Taken one by one from the heap, they would lie between the
// blocks of the objects that used them, and cut the memory of every document freed into
// holes that the heap then searches on each allocation.
constexpr std::size_t kChunkBytes = 4096;
// A pool's chunks double up to this size: a small system keeps little, a large one walks
// long runs of adjacent blocks.
constexpr std::size_t kLargestPoolChunk = 65536;

struct FreeBlock {
  FreeBlock* next;
};

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGranule; }

}  // namespace

struct Lists {
  FreeBlock* heads[kClasses];
  std::size_t nextChunk[kClasses];                                    // 0: the thread's fixed chunk size
  std::vector<std::pair<const unsigned char*, std::size_t>>* chunks;  // a pool's, else null
};

namespace {

// Blocks left on a thread's lists when it ends stay allocated; they are few and small.
// Blocks are never given back to the heap, one by one or as chunks.
thread_local Lists threadLists = {};
thread_local Lists* current = nullptr;

Lists& Current() { return current ? *current : threadLists; }

// Hands out the first block of a new chunk and lists the others, so that the list gives
// them out in address order.
void* Refill(Lists& lists, std::size_t c) {
  const std::size_t size = (c + 1) * kGranule;
  std::size_t bytes = kChunkBytes;
  if (lists.chunks) {
    bytes = lists.nextChunk[c] ? lists.nextChunk[c] : kChunkBytes;
    lists.nextChunk[c] = bytes < kLargestPoolChunk ? 2 * bytes : bytes;
  }
  const std::size_t count = bytes / size > 1 ? bytes / size : 1;
  auto* chunk = static_cast<unsigned char*>(::operator new(size* count));
  if (lists.chunks) lists.chunks->push_back({chunk, size * count});
  for (std::size_t i = count - 1; i > 0; --i) {
    auto* block = reinterpret_cast<FreeBlock*>(chunk + i * size);
    block->next = lists.heads[c];
    lists.heads[c] = block;
  }
  return chunk;
}

}  // namespace

void* Allocate(std::size_t bytes) {
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) return ::operator new(bytes);
  Lists& lists = Current();
  if (FreeBlock* block = lists.heads[c]) {
    lists.heads[c] = block->next;
    return block;
  }
  return Refill(lists, c);
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  Lists& lists = Current();
  auto* free = static_cast<FreeBlock*>(block);
  free->next = lists.heads[c];
  lists.heads[c] = free;
}

// ---- pools

Pool::Pool() : lists_(new Lists()) {
  lists_->chunks = new std::vector<std::pair<const unsigned char*, std::size_t>>();
}

Pool::~Pool() {
  for (std::size_t c = 0; c < kClasses; ++c) {
    while (FreeBlock* block = lists_->heads[c]) {
      lists_->heads[c] = block->next;
      block->next = threadLists.heads[c];
      threadLists.heads[c] = block;
    }
  }
  delete lists_->chunks;
  delete lists_;
}

bool Pool::Owns(const void* block) const {
  const auto* at = static_cast<const unsigned char*>(block);
  for (const auto& chunk : *lists_->chunks)
    if (at >= chunk.first && at < chunk.first + chunk.second) return true;
  return false;
}

Pool::Scope::Scope(Pool& pool) : previous_(current) { current = pool.lists_; }

Pool::Scope::~Scope() { current = previous_; }

}  // namespace free_list
