#include "particles_classic/emitters/pos_arr_imitter.h"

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

ParticleList QXI_PosArrImitter::CreateParticles(int n, const ParticleSetUp& setUp) {
  ParticleList batch;
  // Every slot is drawn before any particle is made and set up, as MakeBatch draws its starts.
  int* drawn = ScratchSlots();
  int count = 0;
  for (; count < n && count < kMaxParticlesPerCall && !freeSlots.empty(); ++count) {
    const size_t j = static_cast<size_t>(std::rand()) % freeSlots.size();
    drawn[count] = freeSlots[j];
    freeSlots.erase(freeSlots.begin() + static_cast<std::ptrdiff_t>(j));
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
