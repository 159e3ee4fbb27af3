#include "core/params/free_list.h"

namespace free_list {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB

struct FreeBlock {
  FreeBlock* next;
};

// Blocks left on a thread's lists when it ends stay allocated; they are few and small.
thread_local FreeBlock* heads[kClasses] = {};

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGranule; }

}  // namespace

void* Allocate(std::size_t bytes) {
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) return ::operator new(bytes);
  if (FreeBlock* block = heads[c]) {
    heads[c] = block->next;
    return block;
  }
  return ::operator new((c + 1) * kGranule);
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
