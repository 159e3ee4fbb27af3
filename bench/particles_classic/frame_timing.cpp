#include "frame_timing.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/params/free_list.h"

void ScatterHeap() {
  struct Block {
    void* memory;
    size_t bytes;
    bool pooled;
  };
  static std::vector<Block> kept;
  std::vector<Block> blocks;
  std::mt19937 random(12345);
  for (int i = 0; i < 400000; ++i) {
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
  kept.insert(kept.end(), blocks.begin() + static_cast<std::ptrdiff_t>(half), blocks.end());
}
