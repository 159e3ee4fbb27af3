#include "particles_classic/emitters/pos_arr_imitter.h"

#include <algorithm>
#include <cstdlib>

#include "core/archive/archive.h"

QXI_PosArrImitter::QXI_PosArrImitter(const QXI_PosArrImitter& other) : QXI_ImetterGeom(other) {
  TakePoints(other.slots);
}

QXI_PosArrImitter& QXI_PosArrImitter::operator=(const QXI_PosArrImitter& other) {
  if (this != &other) {
    OrphanOccupants();
    TakePoints(other.slots);
  }
  return *this;
}

QXI_PosArrImitter::~QXI_PosArrImitter() { OrphanOccupants(); }

void QXI_PosArrImitter::OrphanOccupants() {
  for (Slot& slot : slots) {
    if (slot.occupant) slot.occupant->owner = nullptr;
    slot.occupant = nullptr;
  }
}

void QXI_PosArrImitter::TakePoints(const std::vector<Slot>& points) {
  std::vector<Slot> copied(points);
  slots.swap(copied);
  freeSlots.clear();
  freeSlots.reserve(slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].occupant = nullptr;
    freeSlots.push_back(static_cast<int>(i));
  }
}

namespace {

// Counts of the free list's remaining entries over binary-indexed ranges, so the j-th
// remaining entry is found without moving the list once per birth. The thread's room
// only grows.
class RemainingEntries {
 public:
  explicit RemainingEntries(size_t n) : n_(n) {
    thread_local std::vector<int> room;
    if (room.size() < n + 1) room.resize(n + 1);
    tree_ = room.data();
    // Every entry remains: a node covers (i & -i) entries.
    for (size_t i = 1; i <= n; ++i) tree_[i] = static_cast<int>(i & (0 - i));
    top_ = 1;
    while (top_ * 2 <= n) top_ *= 2;
  }

  // Index of the j-th (from 0) remaining entry, which then no longer remains.
  size_t Take(size_t j) {
    size_t at = 0;
    int left = static_cast<int>(j) + 1;
    for (size_t step = top_; step != 0; step /= 2) {
      if (at + step <= n_ && tree_[at + step] < left) {
        at += step;
        left -= tree_[at];
      }
    }
    for (size_t i = at + 1; i <= n_; i += i & (0 - i)) --tree_[i];
    return at;
  }

 private:
  size_t n_;
  size_t top_ = 0;
  int* tree_;
};

constexpr int kTaken = -1;

}  // namespace

ParticleList QXI_PosArrImitter::CreateParticles(int n, const ParticleSetUp& setUp) {
  ParticleList batch;
  // Every slot is drawn before any particle is made and set up, as MakeBatch draws its starts.
  // Each draw takes the j-th slot still free, in list order; the list closes up once.
  int* drawn = ScratchSlots();
  const size_t freeCount = freeSlots.size();
  const int count = static_cast<int>(std::min<size_t>(
      {static_cast<size_t>(std::max(n, 0)), static_cast<size_t>(kMaxParticlesPerCall), freeCount}));
  if (count > 0) {
    RemainingEntries remaining(freeCount);
    for (int i = 0; i < count; ++i) {
      const size_t j = static_cast<size_t>(std::rand()) % (freeCount - static_cast<size_t>(i));
      int& entry = freeSlots[remaining.Take(j)];
      drawn[i] = entry;
      entry = kTaken;
    }
    freeSlots.erase(std::remove(freeSlots.begin(), freeSlots.end(), kTaken), freeSlots.end());
  }
  for (int i = 0; i < count; ++i) {
    Slot& slot = slots[static_cast<size_t>(drawn[i])];
    DS_SafePtr<ClassicParticle>& particle = AppendNewParticle(batch, D3DXVECTOR3(slot.x, slot.y, slot.z));
    IPR_ArrayPtclDeath* death = new IPR_ArrayPtclDeath(drawn[i], this);
    slot.occupant = death;
    particle->AddRoutine(DS_SafePtr<InnerParticleRoutine>(death), false);
    setUp(particle);
  }
  return batch;
}

int* QXI_PosArrImitter::ScratchSlots() {
  thread_local std::vector<int> drawn(kMaxParticlesPerCall);
  return drawn.data();
}

void QXI_PosArrImitter::Load(DS_IOF_Archive& archive) {
  OrphanOccupants();
  std::vector<Slot> points;
  int count = 0;
  archive->ReadInt(count);
  ReadCounted(archive.Stream(), count, 12, [&](int64_t) {
    Slot slot{0, 0, 0, nullptr};
    archive->ReadFloat(slot.x);
    archive->ReadFloat(slot.y);
    archive->ReadFloat(slot.z);
    if (!archive->Ended()) points.push_back(slot);
  });
  TakePoints(points);
}

void QXI_PosArrImitter::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(static_cast<int>(slots.size()));
  for (const Slot& slot : slots) {
    archive->WriteFloat(slot.x);
    archive->WriteFloat(slot.y);
    archive->WriteFloat(slot.z);
  }
}

IPR_ArrayPtclDeath::~IPR_ArrayPtclDeath() {
  if (!owner || slotIndex < 0 || static_cast<size_t>(slotIndex) >= owner->slots.size()) return;
  QXI_PosArrImitter::Slot& slot = owner->slots[static_cast<size_t>(slotIndex)];
  // A detached routine still lets go of the slot's pointer to it, but the slot is not
  // given back.
  if (slot.occupant == this) slot.occupant = nullptr;
  if (detached == 0) owner->freeSlots.push_back(slotIndex);
}
