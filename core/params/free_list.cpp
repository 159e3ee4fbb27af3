#include "core/params/free_list.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace free_list {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB
// A list that runs dry is refilled with blocks cut from one chunk of about this size, so
// pooled blocks lie together. Taken one by one from the heap, they would lie between the
// blocks of the objects that used them, and cut the memory of every document freed into
// holes that the heap then searches on each allocation.
constexpr std::size_t kChunkBytes = 4096;
// A storage's chunks hold blocks of every class, about 30 particles with all they own.
constexpr std::size_t kStorageChunkBytes = 16384;
// An in-turn lane with many bytes out cuts larger chunks, up to 4^(kChunkSizes - 1) times
// the first, each at most a 32nd of what it has out: every free looks its chunk up among
// the thread's chunks and counts it down in the chunk's header, and a walk over a large
// node crosses from chunk to chunk. With thousands of small chunks those lookups and
// headers miss the cache; a small node still takes small chunks.
constexpr int kChunkSizes = 4;  // 16 KiB to 1 MiB
constexpr std::size_t kChunksOutAtLeast = 32;
// A lane whose blocks pin more chunk memory than this many times what it has out keeps
// its chunk size: larger chunks would pin more.
constexpr std::size_t kMostChunkBytesPerByteOutToGrow = 2;

constexpr std::size_t ChunkBytes(int size) { return kStorageChunkBytes << (2 * size); }
// An in-turn lane may hold chunks of up to this many times the bytes it has out, and this
// many chunks more; past that, blocks that outlive their neighbours pin too much memory,
// and it reuses freed blocks as the storage's shared lane does until its chunks have
// emptied. Lifetimes drawn from a base and a spread keep a lane under twice.
constexpr std::size_t kMostChunkBytesPerByteOut = 3;
constexpr std::size_t kSpareChunks = 8;

struct FreeBlock {
  FreeBlock* next;
};

std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGranule; }

// Hands out the first block of a new chunk and lists the others on `heads`.
void* Refill(FreeBlock** heads, std::size_t c) {
  const std::size_t size = (c + 1) * kGranule;
  const std::size_t count = kChunkBytes / size > 1 ? kChunkBytes / size : 1;
  auto* chunk = static_cast<unsigned char*>(::operator new(size* count));
  for (std::size_t i = count - 1; i > 0; --i) {
    auto* block = reinterpret_cast<FreeBlock*>(chunk + i * size);
    block->next = heads[c];
    heads[c] = block;
  }
  return chunk;
}

// A class's free blocks, in the order they were freed.
struct FreeQueue {
  FreeBlock* head = nullptr;
  FreeBlock* tail = nullptr;
};

struct alignas(kGranule) ChunkHeader {
  ChunkHeader* next;       // the pool's chunks, every one
  ChunkHeader* nextEmpty;  // the pool's emptied chunks of its size, cut again before any new one
  std::size_t out;         // an in-turn lane's blocks of this chunk not yet freed
  int size;                // the chunk's bytes are ChunkBytes(size)
};

// The thread's storage chunks by address, so a freed block finds the lane it came from.
struct ChunkEntry {
  std::uintptr_t begin;
  std::uintptr_t bytes;
  Lane* lane;
};
// What each thread keeps, in one record, so an allocation or a free looks it up once.
struct ThreadLists {
  // Blocks left on a thread's lists when it ends stay allocated; they are few and small.
  // Blocks are never given back to the heap, one by one or as chunks.
  FreeBlock* heads[kClasses] = {};
  // Made at the first storage chunk and kept, so blocks freed while the thread ends find it.
  std::vector<ChunkEntry>* chunkEntries = nullptr;
  // The storage whose scope is open on this thread, if any.
  Pool* currentPool = nullptr;
  // Taken by the thread to change its chunk entries, and by another to search them.
  SRWLOCK chunkLock = SRWLOCK_INIT;
  ThreadLists* nextStorageThread = nullptr;
};

// The threads that have storage chunks, newest first. Records are never freed, so the chain
// is walked without a lock.
std::atomic<ThreadLists*> storageThreads{nullptr};

void EnlistStorageThread(ThreadLists& lists) {
  lists.chunkEntries = new std::vector<ChunkEntry>;
  lists.nextStorageThread = storageThreads.load(std::memory_order_relaxed);
  while (!storageThreads.compare_exchange_weak(lists.nextStorageThread, &lists, std::memory_order_release,
                                               std::memory_order_relaxed)) {
  }
}

// Held while a thread changes its chunk entries.
class ChunkEntriesChange {
 public:
  explicit ChunkEntriesChange(ThreadLists& lists) : lock_(&lists.chunkLock) {
    AcquireSRWLockExclusive(lock_);
  }
  ~ChunkEntriesChange() { ReleaseSRWLockExclusive(lock_); }
  ChunkEntriesChange(const ChunkEntriesChange&) = delete;
  ChunkEntriesChange& operator=(const ChunkEntriesChange&) = delete;

 private:
  SRWLOCK* lock_;
};
// The thread's record is reached through a slot of the platform's own: the compiler's
// thread-local lookup takes a lock on every call, and every allocation and free makes one.
// Slot and record live as long as the process, since blocks are freed until it ends; a
// thread that ends leaves its record with its blocks. The record is the thread's own
// bookkeeping, made beside the heap blocks the lists hand out, not as one of them.
ThreadLists& Lists() {
  static const DWORD slot = TlsAlloc();
  if (slot == TLS_OUT_OF_INDEXES) std::abort();
  if (void* lists = TlsGetValue(slot)) return *static_cast<ThreadLists*>(lists);
  void* room = std::malloc(sizeof(ThreadLists));
  if (!room) throw std::bad_alloc();
  auto* lists = new (room) ThreadLists;
  TlsSetValue(slot, lists);
  return *lists;
}

// The storage chunk holding `block`, if any.
ChunkEntry* ChunkHolding(std::vector<ChunkEntry>* chunkEntries, const void* block) {
  if (!chunkEntries || chunkEntries->empty()) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  auto after = std::upper_bound(chunkEntries->begin(), chunkEntries->end(), address,
                                [](std::uintptr_t a, const ChunkEntry& e) { return a < e.begin; });
  if (after == chunkEntries->begin()) return nullptr;
  --after;
  return address - after->begin < after->bytes ? &*after : nullptr;
}

// Whether `block` lies in a storage chunk of another thread. While the storages all serve
// one thread, that thread only finds its own record in the chain.
bool ServedElsewhere(const ThreadLists& lists, const void* block) {
  for (ThreadLists* other = storageThreads.load(std::memory_order_acquire); other;
       other = other->nextStorageThread) {
    if (other == &lists) continue;
    AcquireSRWLockShared(&other->chunkLock);
    const bool held = ChunkHolding(other->chunkEntries, block) != nullptr;
    ReleaseSRWLockShared(&other->chunkLock);
    if (held) return true;
  }
  return false;
}

}  // namespace

// Blocks of one owner within a storage: free queues and chunks of its own, so that what the
// owner makes is not mixed with what the storage's other owners make. An in-turn lane keeps
// no queues: it cuts every block after the one before, and takes a chunk back whole once
// all its blocks are freed.
struct Lane {
  Lane(Pool* pool, const void* key, bool inTurn) : pool(pool), key(key), inTurn(inTurn) {}

  Pool* pool;
  const void* key;
  bool inTurn;
  FreeQueue classes[kClasses];
  ChunkHeader* cutting = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::size_t chunkBytes = 0;  // an in-turn lane's chunks with blocks out, or being cut
  std::size_t bytesOut = 0;    // an in-turn lane's blocks not yet freed
  int chunkSize = 0;           // the size of an in-turn lane's new chunks
};

// A storage's blocks are cut one after another from its newest chunk, whatever their class,
// so the blocks of one particle (its record, routines, holders and list links) lie side by
// side; and since a system makes each particle the same way, and blocks come back oldest
// first, a newborn reuses a dead one's blocks in place. An owner that opens a lane of its
// own (a node of a tree) keeps its blocks apart, so a walk over its particles does not step
// over another owner's.
struct Pool {
  Lane shared{this, nullptr, false};
  std::vector<Lane*> lanes;  // the owners' lanes by key, made at their first use and kept
  Lane* current = &shared;
  ChunkHeader* chunks = nullptr;
  ChunkHeader* emptied[kChunkSizes] = {};
  std::size_t out = 0;
  bool owned = true;

  ~Pool() {
    ThreadLists& lists = Lists();
    if (std::vector<ChunkEntry>* chunkEntries = lists.chunkEntries) {
      const ChunkEntriesChange change(lists);
      chunkEntries->erase(std::remove_if(chunkEntries->begin(), chunkEntries->end(),
                                         [this](const ChunkEntry& e) { return e.lane->pool == this; }),
                          chunkEntries->end());
    }
    while (ChunkHeader* chunk = chunks) {
      chunks = chunk->next;
      ::operator delete(chunk);
    }
    for (Lane* lane : lanes) delete lane;
  }

  // Searched, not walked: every node of a large tree opens its lane each frame. A lane is
  // in turn or not as first opened.
  Lane* LaneOf(const void* key, bool inTurn) {
    const auto at = std::lower_bound(lanes.begin(), lanes.end(), key, [](const Lane* lane, const void* k) {
      return std::less<const void*>()(lane->key, k);
    });
    if (at != lanes.end() && (*at)->key == key) return *at;
    return *lanes.insert(at, new Lane(this, key, inTurn));
  }

  void* Take(std::size_t c) {
    Lane* lane = current;
    if (lane->inTurn) {
      if (lane->chunkBytes <= kMostChunkBytesPerByteOut * lane->bytesOut + kSpareChunks * kStorageChunkBytes)
        return Cut(*lane, c);
      lane = &shared;
    }
    FreeQueue& queue = lane->classes[c];
    ++out;
    if (FreeBlock* block = queue.head) {
      queue.head = block->next;
      if (!queue.head) queue.tail = nullptr;
      return block;
    }
    const std::size_t bytes = (c + 1) * kGranule;
    if (static_cast<std::size_t>(lane->end - lane->next) < bytes) AddChunk(*lane);
    void* block = lane->next;
    lane->next += bytes;
    return block;
  }

  void Give(ChunkEntry& entry, void* memory, std::size_t c) {
    Lane& lane = *entry.lane;
    if (lane.inTurn) {
      TakeBack(lane, *reinterpret_cast<ChunkHeader*>(entry.begin), c);
      return;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = nullptr;
    FreeQueue& queue = lane.classes[c];
    if (queue.tail) {
      queue.tail->next = block;
    } else {
      queue.head = block;
    }
    queue.tail = block;
    --out;
  }

 private:
  // An in-turn lane's next block, after the one before.
  void* Cut(Lane& lane, std::size_t c) {
    const std::size_t bytes = (c + 1) * kGranule;
    if (static_cast<std::size_t>(lane.end - lane.next) < bytes) {
      // The full chunk is let go once its last block is back.
      AddChunk(lane);
      lane.chunkBytes += ChunkBytes(lane.cutting->size);
    }
    void* block = lane.next;
    lane.next += bytes;
    ++lane.cutting->out;
    lane.bytesOut += bytes;
    ++out;
    return block;
  }

  void TakeBack(Lane& lane, ChunkHeader& chunk, std::size_t c) {
    lane.bytesOut -= (c + 1) * kGranule;
    --out;
    if (--chunk.out > 0) return;
    if (&chunk == lane.cutting) {
      lane.next = reinterpret_cast<char*>(&chunk + 1);  // cut again from its start
    } else {
      Release(lane, chunk);
    }
  }

  void Release(Lane& lane, ChunkHeader& chunk) {
    lane.chunkBytes -= ChunkBytes(chunk.size);
    chunk.nextEmpty = emptied[chunk.size];
    emptied[chunk.size] = &chunk;
  }

  // An in-turn lane's chunk size: grown with its bytes out, never shrunk, and kept by a lane
  // whose blocks pin much more than they hold.
  static int GrownChunkSize(Lane& lane) {
    while (lane.chunkSize + 1 < kChunkSizes &&
           kChunksOutAtLeast * ChunkBytes(lane.chunkSize + 1) <= lane.bytesOut &&
           lane.chunkBytes <= kMostChunkBytesPerByteOutToGrow * lane.bytesOut)
      ++lane.chunkSize;
    return lane.chunkSize;
  }

  // The size of the emptied chunk an in-turn lane takes: its own size if one has emptied,
  // else the largest there is; -1 for none.
  int EmptiedSize(int own) const {
    if (emptied[own]) return own;
    for (int size = kChunkSizes - 1; size >= 0; --size)
      if (emptied[size]) return size;
    return -1;
  }

  // Gives `lane` a chunk to cut: an emptied one, else a new one. An in-turn lane takes an
  // emptied chunk of any size, and grows its size only when the heap is asked anyway, so
  // that frames that make and drop as many blocks as frames before ask it for nothing.
  // Other lanes keep chunks of the first size: they never give chunks back.
  void AddChunk(Lane& lane) {
    ThreadLists& lists = Lists();
    if (!lists.chunkEntries) EnlistStorageThread(lists);
    std::vector<ChunkEntry>* chunkEntries = lists.chunkEntries;
    const ChunkEntriesChange change(lists);
    int size = lane.inTurn ? EmptiedSize(lane.chunkSize) : (emptied[0] ? 0 : -1);
    ChunkHeader* chunk = size >= 0 ? emptied[size] : nullptr;
    if (chunk) {
      emptied[size] = chunk->nextEmpty;
      ChunkHolding(chunkEntries, chunk)->lane = &lane;
    } else {
      size = lane.inTurn ? GrownChunkSize(lane) : 0;
      chunk = static_cast<ChunkHeader*>(::operator new(ChunkBytes(size)));
      chunk->size = size;
      const ChunkEntry entry{reinterpret_cast<std::uintptr_t>(chunk), ChunkBytes(size), &lane};
      chunkEntries->insert(
          std::upper_bound(chunkEntries->begin(), chunkEntries->end(), entry,
                           [](const ChunkEntry& a, const ChunkEntry& b) { return a.begin < b.begin; }),
          entry);
      chunk->next = chunks;
      chunks = chunk;
    }
    chunk->out = 0;
    lane.cutting = chunk;
    lane.next = reinterpret_cast<char*>(chunk + 1);
    lane.end = reinterpret_cast<char*>(chunk) + ChunkBytes(size);
  }
};

void* Allocate(std::size_t bytes) {
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) return ::operator new(bytes);
  ThreadLists& lists = Lists();
  if (lists.currentPool) return lists.currentPool->Take(c);
  if (FreeBlock* block = lists.heads[c]) {
    lists.heads[c] = block->next;
    return block;
  }
  return Refill(lists.heads, c);
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  const std::size_t c = ClassOf(bytes);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  ThreadLists& lists = Lists();
  if (ChunkEntry* chunk = ChunkHolding(lists.chunkEntries, block)) {
    Pool* pool = chunk->lane->pool;
    pool->Give(*chunk, block, c);
    if (!pool->owned && pool->out == 0) delete pool;
    return;
  }
  // Refused: another thread's storage keeps it counted out, and so keeps its memory.
  if (ServedElsewhere(lists, block)) return;
  auto* free = static_cast<FreeBlock*>(block);
  free->next = lists.heads[c];
  lists.heads[c] = free;
}

}  // namespace free_list

FreeListStorage::FreeListStorage() : pool_(new free_list::Pool) {}

FreeListStorage::~FreeListStorage() {
  if (pool_->out == 0) {
    delete pool_;
  } else {
    pool_->owned = false;
  }
}

FreeListStorage::Scope::Scope(const FreeListStorage& storage) : previous_(free_list::Lists().currentPool) {
  free_list::Lists().currentPool = storage.pool_;
}

FreeListStorage::Scope::~Scope() { free_list::Lists().currentPool = previous_; }

FreeListStorage::Lane::Lane(const void* owner, Order order) : pool_(free_list::Lists().currentPool) {
  if (!pool_) return;
  previous_ = pool_->current;
  pool_->current = pool_->LaneOf(owner, order == Order::kInTurn);
}

FreeListStorage::Lane::~Lane() {
  if (pool_) pool_->current = previous_;
}

bool FreeListStorage::Holds(const void* block) const {
  const free_list::ChunkEntry* chunk = free_list::ChunkHolding(free_list::Lists().chunkEntries, block);
  return chunk && chunk->lane->pool == pool_;
}

std::size_t FreeListStorage::BlocksOut() const { return pool_->out; }
