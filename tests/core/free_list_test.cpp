#include "core/params/free_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>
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

// Two owners that allocate in turn within one storage each get their blocks side by side,
// in chunks of their own; a freed block goes back to its owner's lane wherever it is freed,
// and the storage counts and holds the blocks of every lane. Lanes nest, and with no
// storage open a lane changes nothing.
TEST(FreeListTest, EachOwnersLaneKeepsItsBlocksTogether) {
  FreeListStorage storage;
  const int ownerA = 0, ownerB = 0;
  std::vector<char*> a, b, shared;
  {
    FreeListStorage::Scope scope(storage);
    for (int i = 0; i < 8; ++i) {
      {
        FreeListStorage::Lane lane(&ownerA);
        a.push_back(static_cast<char*>(free_list::Allocate(kBlock)));
        FreeListStorage::Lane inner(&ownerB);
        b.push_back(static_cast<char*>(free_list::Allocate(kBlock)));
      }
      shared.push_back(static_cast<char*>(free_list::Allocate(kBlock)));
    }
  }
  for (const std::vector<char*>* blocks : {&a, &b, &shared}) {
    for (size_t i = 1; i < blocks->size(); ++i) {
      EXPECT_EQ((*blocks)[i] - (*blocks)[i - 1], static_cast<ptrdiff_t>(kBlock)) << "block " << i;
      EXPECT_TRUE(storage.Holds((*blocks)[i]));
    }
  }
  EXPECT_EQ(storage.BlocksOut(), 24u);

  // Freed outside any scope, then taken again in its own lane only.
  free_list::Free(a[3], kBlock);
  free_list::Free(b[5], kBlock);
  EXPECT_EQ(storage.BlocksOut(), 22u);
  {
    FreeListStorage::Scope scope(storage);
    char* again = static_cast<char*>(free_list::Allocate(kBlock));
    EXPECT_EQ(again - shared.back(), static_cast<ptrdiff_t>(kBlock));
    shared.push_back(again);
    FreeListStorage::Lane lane(&ownerB);
    b[5] = static_cast<char*>(free_list::Allocate(kBlock));
    FreeListStorage::Lane other(&ownerA);
    a[3] = static_cast<char*>(free_list::Allocate(kBlock));
  }
  EXPECT_EQ(a[3] - a[2], static_cast<ptrdiff_t>(kBlock));
  EXPECT_EQ(b[5] - b[4], static_cast<ptrdiff_t>(kBlock));

  FreeListStorage::Lane outside(&ownerA);
  void* plain = free_list::Allocate(kBlock);
  EXPECT_FALSE(storage.Holds(plain));
  free_list::Free(plain, kBlock);
  for (const std::vector<char*>* blocks : {&a, &b, &shared})
    for (char* block : *blocks) free_list::Free(block, kBlock);
  EXPECT_EQ(storage.BlocksOut(), 0u);
}

// An in-turn lane cuts each block after the one before, whatever order blocks were freed
// in, so what its owner makes lies in the order it was made; a chunk whose blocks have all
// come back is cut again, so a lane that frees as much as it makes stops allocating.
TEST(FreeListTest, AnInTurnLaneCutsEachBlockAfterTheLast) {
  FreeListStorage storage;
  FreeListStorage::Scope scope(storage);
  const int owner = 0;
  FreeListStorage::Lane lane(&owner, FreeListStorage::Lane::Order::kInTurn);
  std::vector<char*> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(static_cast<char*>(free_list::Allocate(kBlock)));
  free_list::Free(blocks[1], kBlock);
  free_list::Free(blocks[0], kBlock);
  for (int i = 0; i < 2; ++i) blocks.push_back(static_cast<char*>(free_list::Allocate(kBlock)));
  for (size_t i = 3; i < blocks.size(); ++i)
    EXPECT_EQ(blocks[i] - blocks[i - 1], static_cast<ptrdiff_t>(kBlock));
  EXPECT_EQ(storage.BlocksOut(), 4u);
  for (size_t i = 2; i < blocks.size(); ++i) free_list::Free(blocks[i], kBlock);
  EXPECT_EQ(storage.BlocksOut(), 0u);
  void* again = free_list::Allocate(kBlock);
  EXPECT_EQ(again, blocks[0]);
  free_list::Free(again, kBlock);

  std::vector<void*> many(2000);  // some six chunks
  for (void*& block : many) block = free_list::Allocate(kBlock);
  for (size_t i = 0; i < many.size(); ++i) free_list::Free(many[(i * 7) % many.size()], kBlock);
  AllocationCounter counter;
  for (void*& block : many) block = free_list::Allocate(kBlock);
  EXPECT_EQ(counter.Count(), 0);
  for (void* block : many) free_list::Free(block, kBlock);
}

// An in-turn lane with many bytes out cuts larger chunks, so a long run of blocks made in
// turn lies in few pieces: 10 MB of blocks would take some 620 chunks of 16 KiB. A small
// lane keeps small chunks: its first 100 KB take chunks of 16 KiB.
TEST(FreeListTest, AnInTurnLaneWithManyBytesOutCutsLargerChunks) {
  FreeListStorage storage;
  FreeListStorage::Scope scope(storage);
  const int owner = 0;
  FreeListStorage::Lane lane(&owner, FreeListStorage::Lane::Order::kInTurn);
  constexpr size_t kBytes = 64;
  std::vector<char*> blocks(160000);
  for (char*& block : blocks) block = static_cast<char*>(free_list::Allocate(kBytes));
  const auto piecesUpTo = [&blocks](size_t count) {
    size_t pieces = 1;
    for (size_t i = 1; i < count; ++i) pieces += blocks[i] != blocks[i - 1] + kBytes;
    return pieces;
  };
  EXPECT_GE(piecesUpTo(1600), 6u);
  EXPECT_LT(piecesUpTo(blocks.size()), 300u);
  for (char* block : blocks) free_list::Free(block, kBytes);
  EXPECT_EQ(storage.BlocksOut(), 0u);
}

// Blocks that outlive their neighbours pin the chunks they were cut from; an in-turn lane
// stops cutting while its chunks hold more than a few times the bytes it has out, and
// reuses freed blocks instead, so its memory stays bounded. Here one block in 50 is kept,
// the others freed 100 blocks later: cut in turn alone, 100,000 blocks would take over 400
// chunks of 16 KiB.
TEST(FreeListTest, BlocksThatOutliveTheirNeighboursPinBoundedMemory) {
  FreeListStorage storage;
  std::vector<std::pair<void*, size_t>> kept, recent;
  AllocationCounter counter;
  {
    FreeListStorage::Scope scope(storage);
    const int owner = 0;
    FreeListStorage::Lane lane(&owner, FreeListStorage::Lane::Order::kInTurn);
    kept.reserve(2000);
    recent.reserve(100);
    for (size_t i = 0; i < 100000; ++i) {
      const size_t bytes = 16 * (1 + i % 8);
      void* block = free_list::Allocate(bytes);
      if (i % 50 == 0) {
        kept.push_back({block, bytes});
        continue;
      }
      if (recent.size() == 100) {
        free_list::Free(recent[i % 100].first, recent[i % 100].second);
        recent[i % 100] = {block, bytes};
      } else {
        recent.push_back({block, bytes});
      }
    }
  }
  EXPECT_LT(counter.Count(), 100);
  for (const auto* list : {&kept, &recent})
    for (const auto& block : *list) {
      EXPECT_TRUE(storage.Holds(block.first));
      free_list::Free(block.first, block.second);
    }
  EXPECT_EQ(storage.BlocksOut(), 0u);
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
