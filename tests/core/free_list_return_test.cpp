#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "core/params/free_list.h"
#include "support/allocation_counter.h"

// How a block comes back: to its storage's queue, and to a storage whose owner has gone.

namespace {

constexpr size_t kBlock = 48;
constexpr unsigned char kMark = 0xA5;

bool Intact(const void* block) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < kBlock; ++i)
    if (bytes[i] != kMark) return false;
  return true;
}

// A queue drained to empty forgets its last block: the next freed block starts the queue
// afresh instead of being linked from a block that is in use again.
TEST(FreeListReturnTest, ADrainedQueueLeavesTheBlocksItHandedOutAlone) {
  for (int drained : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << drained << " blocks drained");
    FreeListStorage storage;
    FreeListStorage::Scope scope(storage);
    std::vector<void*> blocks;
    for (int i = 0; i <= drained; ++i) blocks.push_back(free_list::Allocate(kBlock));
    for (int i = 0; i < drained; ++i) free_list::Free(blocks[i], kBlock);
    for (int i = 0; i < drained; ++i) {
      ASSERT_EQ(free_list::Allocate(kBlock), blocks[i]);
      std::memset(blocks[i], kMark, kBlock);
    }
    void* last = blocks.back();
    free_list::Free(last, kBlock);
    for (int i = 0; i < drained; ++i) EXPECT_TRUE(Intact(blocks[i])) << "block " << i;
    EXPECT_EQ(free_list::Allocate(kBlock), last);
    for (void* block : blocks) free_list::Free(block, kBlock);
  }
}

// A storage destroyed while blocks are out goes with the last of them, whichever scope is
// open then and whichever lane they came from: making and dropping such storages again and
// again holds no memory.
TEST(FreeListReturnTest, AStorageWhoseOwnerHasGoneGoesWithItsLastBlock) {
  struct Case {
    int blocksOut;
    bool inLane;
    bool freedUnderAnotherStorage;
  };
  const Case cases[] = {{0, false, false}, {1, false, false}, {3, true, false}, {2, false, true}};
  const int laneOwner = 0;
  FreeListStorage other;
  std::vector<void*> blocks;
  blocks.reserve(3);
  const auto makeAndDrop = [&](const Case& c) {
    {
      FreeListStorage storage;
      FreeListStorage::Scope scope(storage);
      std::optional<FreeListStorage::Lane> lane;
      if (c.inLane) lane.emplace(&laneOwner);
      for (int i = 0; i < c.blocksOut; ++i) blocks.push_back(free_list::Allocate(kBlock));
    }
    std::optional<FreeListStorage::Scope> scope;
    if (c.freedUnderAnotherStorage) scope.emplace(other);
    for (void* block : blocks) free_list::Free(block, kBlock);
    blocks.clear();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blocksOut << " blocks out");
    makeAndDrop(c);  // the thread's first storage chunk makes its lasting bookkeeping
    AllocationCounter counter;
    for (int i = 0; i < 20; ++i) makeAndDrop(c);
    EXPECT_EQ(counter.Held(), 0);
  }
}

}  // namespace
