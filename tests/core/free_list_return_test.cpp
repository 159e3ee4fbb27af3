#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "core/params/free_list.h"
#include "support/allocation_counter.h"

// How a block comes back: to its storage's queue, to a storage whose owner has gone, and
// from a thread the storage does not serve.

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

// A storage serves one thread. A block of it freed on another thread is refused: it is left
// as it was and still counted out by its storage, and the other thread's lists never take
// it, whether that thread has a storage of its own or not. A block of the plain lists may
// come back on any thread.
TEST(FreeListReturnTest, AStoragesBlockFreedOnAnotherThreadIsRefused) {
  for (bool otherHasStorage : {false, true}) {
    SCOPED_TRACE(otherHasStorage ? "other thread with a storage" : "other thread without one");
    FreeListStorage storage;
    void* block = nullptr;
    {
      FreeListStorage::Scope scope(storage);
      block = free_list::Allocate(kBlock);
    }
    std::memset(block, kMark, kBlock);
    void* plain = free_list::Allocate(kBlock);
    void* takenAfterBlock = nullptr;
    void* takenAfterPlain = nullptr;
    std::thread([&] {
      FreeListStorage own;
      if (otherHasStorage) {
        FreeListStorage::Scope scope(own);
        free_list::Free(free_list::Allocate(kBlock), kBlock);
      }
      free_list::Free(block, kBlock);
      takenAfterBlock = free_list::Allocate(kBlock);
      free_list::Free(plain, kBlock);
      takenAfterPlain = free_list::Allocate(kBlock);
      free_list::Free(takenAfterBlock, kBlock);
      free_list::Free(takenAfterPlain, kBlock);
    }).join();
    EXPECT_NE(takenAfterBlock, block);
    EXPECT_EQ(takenAfterPlain, plain);
    EXPECT_TRUE(Intact(block));
    EXPECT_EQ(storage.BlocksOut(), 1u);
    // Its own thread takes it back.
    free_list::Free(block, kBlock);
    EXPECT_EQ(storage.BlocksOut(), 0u);
  }
}

}  // namespace
