#include "core/params/free_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "support/allocation_counter.h"

namespace {

// A dry list takes a chunk from the heap and cuts it into blocks, so pooled blocks lie side
// by side rather than scattered between the objects that used them. Each thread has its own
// lists, so a new thread starts with them all dry.
TEST(FreeListTest, DryListsAreRefilledFromChunksOfAdjacentBlocks) {
  struct Case {
    std::size_t bytes;
    std::size_t blockSize;
  };
  const Case cases[] = {{16, 16}, {40, 48}, {1000, 1008}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
    int64_t heapBlocks = 0, heapBlocksAgain = 0;
    std::vector<uintptr_t> blocks;
    blocks.reserve(200);
    std::thread([&] {
      AllocationCounter counter;
      for (int i = 0; i < 200; ++i)
        blocks.push_back(reinterpret_cast<uintptr_t>(free_list::Allocate(c.bytes)));
      heapBlocks = counter.Count();
      for (uintptr_t block : blocks) free_list::Free(reinterpret_cast<void*>(block), c.bytes);
      // What was given back is taken again without the heap.
      AllocationCounter again;
      for (int i = 0; i < 200; ++i) free_list::Allocate(c.bytes);
      heapBlocksAgain = again.Count();
    }).join();
    EXPECT_EQ(heapBlocksAgain, 0);
    const std::size_t perChunk = 4096 / c.blockSize;
    EXPECT_EQ(heapBlocks, static_cast<int64_t>((200 + perChunk - 1) / perChunk));
    for (size_t i = 1; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i] % 16, 0u);
      if (i % perChunk != 0) {
        EXPECT_EQ(blocks[i] - blocks[i - 1], c.blockSize) << "block " << i;
      }
    }
  }
}

}  // namespace
