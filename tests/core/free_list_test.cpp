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

// A pool's scope takes its blocks from chunks of its own, adjacent in the order made; what
// is dropped in the scope is taken back there without the heap, what is made outside it
// is the thread's, and a pool that ends hands its free blocks to the thread's lists.
TEST(FreeListTest, PoolKeepsWhatItsScopeMakesInItsOwnChunks) {
  constexpr std::size_t kBytes = 40, kBlock = 48, kCount = 300;
  bool allOwned = true, adjacent = true, threadBlockOwned = true;
  int64_t takenBack = -1, afterEnd = -1;
  std::thread([&] {
    std::vector<void*> blocks;
    {
      free_list::Pool pool;
      {
        free_list::Pool::Scope scope(pool);
        for (std::size_t i = 0; i < kCount; ++i) blocks.push_back(free_list::Allocate(kBytes));
        for (std::size_t i = 0; i < kCount; ++i) {
          allOwned = allOwned && pool.Owns(blocks[i]);
          // Chunks double from 4 KiB: 85 blocks, then 170, then 341.
          const bool chunkStart = i == 85 || i == 255;
          if (i > 0 && !chunkStart)
            adjacent =
                adjacent && static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]) == kBlock;
        }
        for (void* block : blocks) free_list::Free(block, kBytes);
        AllocationCounter counter;
        for (std::size_t i = 0; i < kCount; ++i) free_list::Allocate(kBytes);
        takenBack = counter.Count();
        // 596 blocks were cut: 296 stay free.
      }
      void* outside = free_list::Allocate(kBytes);
      threadBlockOwned = pool.Owns(outside);
    }
    AllocationCounter counter;
    for (int i = 0; i < 296; ++i) free_list::Allocate(kBytes);
    afterEnd = counter.Count();
  }).join();
  EXPECT_TRUE(allOwned);
  EXPECT_TRUE(adjacent);
  EXPECT_EQ(takenBack, 0);
  EXPECT_FALSE(threadBlockOwned);
  EXPECT_EQ(afterEnd, 0);
}

}  // namespace
