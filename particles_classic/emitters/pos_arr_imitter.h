#pragma once
#include <vector>

#include "particles_classic/emitters/imitter_geom.h"

class DS_IOF_Archive;
class IPR_ArrayPtclDeath;

// Starts particles on a fixed set of points, one live particle per point: each particle
// holds its slot through an IPR_ArrayPtclDeath routine that frees the slot when the
// particle dies. A request beyond the free slots makes as many as there are.
//
// Particles may outlive the emitter (another list can hold them). The destructor, Load and
// assignment therefore orphan every occupant first: the particle lives on and its death
// later touches nothing. A copy starts with every slot free, since the particles belong
// to the original.
class QXI_PosArrImitter : public QXI_ImetterGeom {
 public:
  struct Slot {
    float x, y, z;
    IPR_ArrayPtclDeath* occupant;
  };

  QXI_PosArrImitter() = default;
  QXI_PosArrImitter(const QXI_PosArrImitter& other);
  QXI_PosArrImitter& operator=(const QXI_PosArrImitter& other);
  ~QXI_PosArrImitter() override;

  // Per particle: a free slot drawn by rand() mod the free count, taken out of freeSlots.
  ParticleList CreateParticles(int n, const ParticleSetUp& setUp = {}) override;

  // An int count, then x, y, z (floats) of each point; every slot starts free. A count
  // larger than what can follow ends the stream and leaves no slots.
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  std::vector<Slot> slots;
  std::vector<int> freeSlots;

 private:
  // The thread's room for the slots of one call (kMaxParticlesPerCall), made once.
  static int* ScratchSlots();

  void OrphanOccupants();
  // Slots from `points` (occupants dropped), all free.
  void TakePoints(const std::vector<Slot>& points);
};

// Ties a particle to its slot of a QXI_PosArrImitter. Keeps the particle alive while
// attached; its destruction (the particle's death) gives the slot back.
class IPR_ArrayPtclDeath : public InnerParticleRoutine {
 public:
  IPR_ArrayPtclDeath(int slotIndex, QXI_PosArrImitter* owner) : slotIndex(slotIndex), owner(owner) {}
  ~IPR_ArrayPtclDeath() override;
  bool Apply(float step, ClassicParticle& p) override { return detached == 0; }

  int slotIndex;
  QXI_PosArrImitter* owner;  // none once the emitter has let go of its slots
  unsigned char detached = 0;
};
