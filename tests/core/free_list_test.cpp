#include "core/params/free_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/allocation_counter.h"

namespace {

constexpr size_t kBlock = 48;

TEST(FreeListTest, AStorageHoldsWhatItsScopesAllocateAndTakesItBackFromAnywhere) {
  FreeListStorage storage;
  FreeListStorage other;
  void* outside = free_list::Allocate(kBlock);
  void* inside = nullptr;
  void* nested = nullptr;
  {
    FreeListStorage::Scope scope(storage);
    inside = free_list::Allocate(kBlock);
    {
      FreeListStorage::Scope inner(other);
      nested = free_list::Allocate(kBlock);
    }
    // The inner scope gave the thread back to the outer one.
    void* after = free_list::Allocate(kBlock);
    EXPECT_TRUE(storage.Holds(after));
    free_list::Free(after, kBlock);
  }
  EXPECT_TRUE(storage.Holds(inside));
  EXPECT_FALSE(storage.Holds(outside));
  EXPECT_TRUE(other.Holds(nested));
  EXPECT_FALSE(other.Holds(inside));
  EXPECT_EQ(storage.BlocksOut(), 1u);
  EXPECT_EQ(other.BlocksOut(), 1u);

  // Freed under another storage's scope, a block still goes home.
  {
    FreeListStorage::Scope scope(other);
    free_list::Free(inside, kBlock);
  }
  EXPECT_EQ(storage.BlocksOut(), 0u);
  EXPECT_EQ(other.BlocksOut(), 1u);
  free_list::Free(nested, kBlock);
  free_list::Free(outside, kBlock);
  EXPECT_EQ(other.BlocksOut(), 0u);
}

// Blocks come back oldest first, so a system that renews its particles in the order they
// were born lays the new ones out in that order too.
TEST(FreeListTest, FreedBlocksAreReusedOldestFirstAndSideBySide) {
  FreeListStorage storage;
  FreeListStorage::Scope scope(storage);
  std::vector<char*> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(static_cast<char*>(free_list::Allocate(kBlock)));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(blocks[i] - blocks[i - 1], static_cast<ptrdiff_t>(kBlock));
  free_list::Free(blocks[1], kBlock);
  free_list::Free(blocks[0], kBlock);
  free_list::Free(blocks[2], kBlock);
  EXPECT_EQ(free_list::Allocate(kBlock), blocks[1]);
  EXPECT_EQ(free_list::Allocate(kBlock), blocks[0]);
  EXPECT_EQ(free_list::Allocate(kBlock), blocks[2]);
  for (int i = 0; i < 4; ++i) free_list::Free(blocks[i], kBlock);
}

TEST(FreeListTest, AWarmStorageAllocatesNothingAndACopyHasItsOwn) {
  FreeListStorage storage;
  std::vector<void*> blocks;
  {
    FreeListStorage::Scope scope(storage);
    for (int i = 0; i < 1000; ++i) blocks.push_back(free_list::Allocate(16 * (1 + i % 8)));
  }
  for (size_t i = 0; i < blocks.size(); ++i) free_list::Free(blocks[i], 16 * (1 + i % 8));

  FreeListStorage::Scope scope(storage);
  AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) blocks[static_cast<size_t>(i)] = free_list::Allocate(16 * (1 + i % 8));
  EXPECT_EQ(counter.Count(), 0);
  const FreeListStorage copy(storage);
  EXPECT_FALSE(copy.Holds(blocks[0]));
  EXPECT_TRUE(storage.Holds(blocks[0]));
  for (size_t i = 0; i < blocks.size(); ++i) free_list::Free(blocks[i], 16 * (1 + i % 8));
}

// A block may outlive the storage it came from (a particle another list still holds): it
// stays usable, and its storage's memory goes with the last such block.
TEST(FreeListTest, BlocksOutliveTheirStorage) {
  int* survivor = nullptr;
  {
    FreeListStorage storage;
    FreeListStorage::Scope scope(storage);
    survivor = static_cast<int*>(free_list::Allocate(sizeof(int)));
    *survivor = 7;
  }
  // Had the chunk gone with its storage, the next storage would be handed the same memory.
  FreeListStorage later;
  FreeListStorage::Scope scope(later);
  int* fresh = static_cast<int*>(free_list::Allocate(sizeof(int)));
  *fresh = 9;
  EXPECT_FALSE(later.Holds(survivor));
  EXPECT_EQ(*survivor, 7);
  free_list::Free(survivor, sizeof(int));
  free_list::Free(fresh, sizeof(int));
}

}  // namespace
