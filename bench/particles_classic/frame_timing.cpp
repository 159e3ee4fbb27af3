/*
 * Builds a scattered heap and later tears it down. 200,000 blocks of 16 to 1,023 bytes come from
 * either the free lists or operator new, chosen by a coin flip. Half of them are freed in shuffled
 * order, and the other half are kept until destruction.
 */
#include "frame_timing.h"

#include <algorithm>
#include <random>
#include <vector>

#include "core/params/free_list.h"

HeapChurn::HeapChurn() {
  std::vector<Block> blocks;
  std::mt19937 random(12345);
  for (int i = 0; i < 200000; ++i) {
    const size_t bytes = 16 + random() % 1008;
    const bool pooled = random() % 2 == 0;
    blocks.push_back({pooled ? free_list::Allocate(bytes) : ::operator new(bytes), bytes, pooled});
  }
  std::shuffle(blocks.begin(), blocks.end(), random);
  const size_t half = blocks.size() / 2;
  for (size_t i = 0; i < half; ++i) {
    if (blocks[i].pooled) {
      free_list::Free(blocks[i].memory, blocks[i].bytes);
    } else {
      ::operator delete(blocks[i].memory);
    }
  }
  kept_.assign(blocks.begin() + static_cast<std::ptrdiff_t>(half), blocks.end());
}

// Each kept block goes back to the allocator it came from; a free-list block is returned together
// with its size.
HeapChurn::~HeapChurn() {
  for (const Block& block : kept_) {
    if (block.pooled) {
      free_list::Free(block.memory, block.bytes);
    } else {
      ::operator delete(block.memory);
    }
  }
}
