/*
 * Tests the position-array emitter, which keeps a vector of point slots and a list of the free
 * ones. CreateParticles draws free slots with rand() modulo the free count and removes each from
 * the free list. Each particle gets one IPR_ArrayPtclDeath routine that records its slot and is
 * stored as that slot's occupant, and the tests expect the particle's death to hand the slot back.
 * Load replaces the slots from a count followed by x, y, z floats, all free, and Save writes that
 * same layout back. Copies, assignment, a detached routine and an emitter destroyed first must
 * each leave no slot pointing at a dead routine.
 */
#include "particles_classic/emitters/pos_arr_imitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "particle_fixtures.h"
#include "particles_classic/routines/life_routines.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

using namespace particle_fixtures;

// Written after the points, so reading it back proves Load took exactly the stored count and no
// more.
constexpr int kSentinel = 0x7E57;

// Writes the layout Load expects: the point count as an int, then three floats per point.
ArchiveWriter& Points(ArchiveWriter& w, const std::vector<D3DXVECTOR3>& points) {
  w.Int(static_cast<int>(points.size()));
  for (const D3DXVECTOR3& p : points) w.Float(p.x).Float(p.y).Float(p.z);
  return w;
}

// Three free slots whose x is the slot index plus one, so a particle's x names the slot it took.
QXI_PosArrImitter ThreePoints() {
  QXI_PosArrImitter emitter;
  emitter.slots = {{1, 0, 0, nullptr}, {2, 0, 0, nullptr}, {3, 0, 0, nullptr}};
  emitter.freeSlots = {0, 1, 2};
  return emitter;
}

TEST(PosArrImitterTest, MakesNoMoreThanTheFreeSlotsDrawnInOrder) {
  QXI_PosArrImitter emitter = ThreePoints();
  // Mirror: slot j of the remaining free list, by rand() mod the free count.
  srand(9);
  // Erasing the drawn entry keeps the rest in order, which matches the emitter's shrinking free
  // list; seed 9 fixes the three draws and so the expected x order.
  std::vector<int> freeSlots = {0, 1, 2};
  std::vector<float> expectedX;
  while (!freeSlots.empty()) {
    const size_t j = static_cast<size_t>(rand()) % freeSlots.size();
    expectedX.push_back(static_cast<float>(freeSlots[j] + 1));
    freeSlots.erase(freeSlots.begin() + static_cast<long>(j));
  }
  // Reseeding replays the same rand() sequence for the emitter, so one extra or missing draw
  // changes the order.
  srand(9);
  ParticleList batch = emitter.CreateParticles(5);
  // Five are asked for but only three slots are free, so the batch stops at three.
  ASSERT_EQ(batch.size(), 3u);
  std::vector<float> xs;
  for (const auto& p : batch) {
    xs.push_back(p->position.x);
    ASSERT_EQ(p->routines.size(), 1u);
    auto* death = dynamic_cast<IPR_ArrayPtclDeath*>(p->routines.front().Get());
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(emitter.slots[static_cast<size_t>(death->slotIndex)].occupant, death);
  }
  EXPECT_EQ(xs, expectedX);
  EXPECT_TRUE(emitter.freeSlots.empty());

  // A set-up is given each particle as it is made, holding its slot, after every slot is
  // drawn.
  QXI_PosArrImitter other = ThreePoints();
  // The two slot draws use the first two rand() values, so the set-up callback must see the third
  // and fourth.
  srand(9);
  rand();
  rand();
  const std::vector<int> drawsAfterSlots = {rand(), rand()};
  srand(9);
  std::vector<float> setUpXs;
  std::vector<int> setUpDraws;
  auto setUp = [&](const DS_SafePtr<ClassicParticle>& p) {
    setUpXs.push_back(p->position.x);
    EXPECT_EQ(p->routines.size(), 1u);
    setUpDraws.push_back(rand());
  };
  EXPECT_EQ(other.CreateParticles(2, setUp).size(), 2u);
  EXPECT_EQ(setUpXs, std::vector<float>(expectedX.begin(), expectedX.begin() + 2));
  EXPECT_EQ(setUpDraws, drawsAfterSlots);
  // Every slot of the first emitter is taken, so a further request yields nothing.
  EXPECT_TRUE(emitter.CreateParticles(1).empty());

  // A death frees its slot, which the next request takes again.
  const int slot = dynamic_cast<IPR_ArrayPtclDeath*>(batch.front()->routines.front().Get())->slotIndex;
  // Dropping the particle destroys its death routine, which the test expects to put exactly that
  // slot back and clear its occupant.
  batch.pop_front();
  EXPECT_EQ(emitter.freeSlots, std::vector<int>{slot});
  EXPECT_EQ(emitter.slots[static_cast<size_t>(slot)].occupant, nullptr);
  ParticleList again = emitter.CreateParticles(2);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again.front()->position.x, static_cast<float>(slot + 1));
}

TEST(PosArrImitterTest, LargeFreeListsAreDrawnAsTheShrinkingListWould) {
  struct Case {
    int points;
    int births;
    unsigned seed;
  };
  // Sizes around powers of two, requests below, at and beyond the free count and the cap.
  const Case cases[] = {{1, 1, 3},      {2, 5, 4},       {7, 7, 5},        {8, 3, 6},
                        {1000, 300, 7}, {1024, 1024, 8}, {20000, 17000, 9}};
  for (const Case& c : cases) {
    QXI_PosArrImitter emitter;
    emitter.slots.assign(static_cast<size_t>(c.points), QXI_PosArrImitter::Slot{0, 0, 0, nullptr});
    for (int i = 0; i < c.points; ++i) emitter.slots[static_cast<size_t>(i)].x = static_cast<float>(i);
    // A free list out of slot order, as deaths leave it.
    for (int i = 0; i < c.points; ++i) emitter.freeSlots.push_back((i * 7919) % c.points);
    // A copy of the scrambled free list for the mirror; the last check proves the emitter shrank
    // its own list the same way.
    std::vector<int> freeSlots = emitter.freeSlots;

    srand(c.seed);
    std::vector<float> expectedX;
    // The mirror stops at the request, at 16384 draws, or when no slot is left; the {20000, 17000}
    // case reaches 16384 first.
    for (int i = 0; i < c.births && i < 16384 && !freeSlots.empty(); ++i) {
      const size_t j = static_cast<size_t>(rand()) % freeSlots.size();
      expectedX.push_back(static_cast<float>(freeSlots[j]));
      freeSlots.erase(freeSlots.begin() + static_cast<long>(j));
    }
    // The value after the mirror's draws; reading it again after CreateParticles proves exactly
    // one rand() call per particle.
    const int after = rand();

    srand(c.seed);
    ParticleList batch = emitter.CreateParticles(c.births);
    EXPECT_EQ(rand(), after) << c.points;
    std::vector<float> xs;
    for (const auto& p : batch) xs.push_back(p->position.x);
    EXPECT_EQ(xs, expectedX) << c.points;
    EXPECT_EQ(emitter.freeSlots, freeSlots) << c.points;
  }
}

TEST(PosArrImitterTest, ParticlesOutliveTheirEmitterSafely) {
  ParticleList elsewhere;
  {
    QXI_PosArrImitter emitter = ThreePoints();
    ParticleList batch = emitter.CreateParticles(2);
    // Moving the particles out lets the emitter be destroyed while they still live.
    elsewhere.splice(elsewhere.end(), batch);
  }
  // The emitter's storage is gone: the particles live on, and their deaths touch nothing.
  AdvanceParticleList(elsewhere, 0.1f);
  EXPECT_EQ(elsewhere.size(), 2u);
  for (const auto& p : elsewhere) {
    auto* death = dynamic_cast<IPR_ArrayPtclDeath*>(p->routines.front().Get());
    EXPECT_EQ(death->owner, nullptr);
    EXPECT_EQ(death->detached, 0);
  }
  elsewhere.clear();
}

TEST(PosArrImitterTest, LoadAndAssignmentLetGoOfTheOldOccupants) {
  QXI_PosArrImitter emitter = ThreePoints();
  ParticleList batch = emitter.CreateParticles(3);

  QXI_PosArrImitter copy(emitter);  // the particles stay the original's
  EXPECT_EQ(copy.freeSlots, (std::vector<int>{0, 1, 2}));
  for (const auto& slot : copy.slots) EXPECT_EQ(slot.occupant, nullptr);

  // Assigning new slots must release the old occupants, so the batch's later deaths leave the new
  // free list alone.
  emitter = ThreePoints();
  EXPECT_EQ(emitter.freeSlots, (std::vector<int>{0, 1, 2}));
  batch.clear();  // orphans now: the new slots stay as they are
  EXPECT_EQ(emitter.freeSlots, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(copy.freeSlots, (std::vector<int>{0, 1, 2}));
}

TEST(PosArrImitterTest, ADetachedOccupantDiesAndKeepsItsSlot) {
  QXI_PosArrImitter emitter = ThreePoints();
  ParticleList batch = emitter.CreateParticles(1);
  auto* death = dynamic_cast<IPR_ArrayPtclDeath*>(batch.front()->routines.front().Get());
  const size_t slot = static_cast<size_t>(death->slotIndex);
  death->detached = 1;
  // With detached set, the particle still dies, yet its slot does not return to the free list;
  // only the occupant pointer is cleared.
  AdvanceParticleList(batch, 0.1f);
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(emitter.freeSlots.size(), 2u);
  EXPECT_EQ(emitter.slots[slot].occupant, nullptr);  // no pointer to the dead routine is left
}

class PosArrImitterArchiveTest : public BothModesTest {};
INSTANTIATE_BOTH_MODES(PosArrImitterArchiveTest);

TEST_P(PosArrImitterArchiveTest, LoadReadsThePointsAllFree) {
  ArchiveWriter w;
  Points(w, {{1, 2, 3}, {4, 5, 6}}).Int(kSentinel);
  auto& a = Open(w);

  QXI_PosArrImitter emitter = ThreePoints();
  ParticleList earlier = emitter.CreateParticles(1);
  // Load runs while one slot is taken; the new slots must all be free and the earlier particle no
  // longer tied to them.
  emitter.Load(a.archive());
  int sentinel = 0;
  a.stream().ReadInt(sentinel);
  EXPECT_EQ(sentinel, kSentinel);

  ASSERT_EQ(emitter.slots.size(), 2u);
  EXPECT_EQ(emitter.slots[1].x, 4);
  EXPECT_EQ(emitter.slots[1].y, 5);
  EXPECT_EQ(emitter.slots[1].z, 6);
  EXPECT_EQ(emitter.freeSlots, (std::vector<int>{0, 1}));
  // The particle made before the load no longer holds a slot here.
  earlier.clear();
  EXPECT_EQ(emitter.freeSlots, (std::vector<int>{0, 1}));

  ArchiveWriter saved;
  DS_IOF_Archive out(std::make_unique<WritingStream>(saved));
  emitter.Save(out);
  ArchiveWriter original;
  Points(original, {{1, 2, 3}, {4, 5, 6}});
  // Save must match the Points layout byte for byte.
  EXPECT_EQ(saved.bytes(), original.bytes());
}

TEST_P(PosArrImitterArchiveTest, HostileCountsFinishAtOnce) {
  // 0x7FFFFFFF and -5 are counts no stream can meet, and 3 promises more points than the single
  // one that follows; each must leave the emitter empty, not partly loaded.
  for (int count : {0x7FFFFFFF, -5, 3}) {
    ArchiveWriter w;
    w.Int(count).Float(1).Float(2).Float(3);  // at most one point follows
    auto& a = Open(w);
    QXI_PosArrImitter emitter = ThreePoints();
    emitter.Load(a.archive());
    EXPECT_TRUE(emitter.slots.empty()) << count;
    EXPECT_TRUE(emitter.freeSlots.empty()) << count;
    EXPECT_EQ(emitter.CreateParticles(4).size(), 0u) << count;
  }
}

}  // namespace
