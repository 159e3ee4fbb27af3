/*
 * Size-class free lists. Requests of up to 512 bytes round up to a multiple of 16 and are served
 * from a per-class stack of released blocks, falling back to the heap when that stack is empty.
 * Released small blocks are pushed onto their stack, never returned to the heap.
 */
#include "particles_classic/particle/free_lists.h"

#include <new>

namespace {

constexpr size_t kGranule = 16;
constexpr size_t kLargest = 512;
constexpr size_t kClasses = kLargest / kGranule;

struct FreeBlock {
  FreeBlock* next;
};

// Plain zero-initialised storage: blocks released by destructors that run at program exit
// still find their list.
FreeBlock* g_heads[kClasses];

// Size 16 maps to class 0, size 17 to class 1 and size 512 to class 31. Size 0 shares class 0.
size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

}  // namespace

void* FreeListAllocate(size_t size) {
  if (size > kLargest) return ::operator new(size);
  const size_t c = ClassOf(size);
  if (FreeBlock* block = g_heads[c]) {
    g_heads[c] = block->next;
    return block;
  }
  // The whole class size is taken, so the block fits any later request of its class.
  return ::operator new((c + 1) * kGranule);
}

void FreeListRelease(void* block, size_t size) {
  if (!block) return;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  FreeBlock* freed = static_cast<FreeBlock*>(block);
  const size_t c = ClassOf(size);
  freed->next = g_heads[c];
  g_heads[c] = freed;
}
