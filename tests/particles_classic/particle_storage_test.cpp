#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "particles_classic/system/particle_system_mech.h"
#include "steady_field.h"
#include "steady_presets.h"
#include "support/allocation_counter.h"

namespace {

// Every particle of a warm fountain, its life and its other routines, lie in the system's
// own storage, and the births of a warm fountain's frames allocate nothing.
void ExpectAllInStorage(const QXI_ParticleSystemCtrl& system) {
  ASSERT_FALSE(system.particles.empty());
  size_t routines = 0;
  for (const DS_SafePtr<ClassicParticle>& p : system.particles) {
    ASSERT_TRUE(system.storage.Holds(p.Get()));
    ASSERT_TRUE(system.storage.Holds(p->controlRoutine.Get()));
    for (const DS_SafePtr<InnerParticleRoutine>& r : p->routines) {
      ASSERT_TRUE(system.storage.Holds(r.Get()));
      ++routines;
    }
  }
  EXPECT_GE(routines, 2 * system.particles.size());
}

TEST(ParticleStorageTest, AWarmFountainRenewsItsParticlesInItsOwnStorage) {
  SteadyFountain fountain(2000);
  fountain.system.params.airResistance.Set(30);
  for (int i = 0; i < 180; ++i) fountain.Frame();
  ExpectAllInStorage(fountain.system);

  // A fountain's particles live 2 s: a second of frames renews half of them.
  const DS_SafePtr<ClassicParticle> oldest = fountain.system.particles.front();
  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) fountain.Frame();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(oldest.RefCount(), 1);
  EXPECT_NEAR(static_cast<double>(fountain.system.particles.size()), 2000, 100);
  ExpectAllInStorage(fountain.system);
}

// The run-time object steps its clone in the clone's storage; the persistent object's
// storage stays empty.
TEST(ParticleStorageTest, TheRunTimeCloneKeepsItsParticlesInItsOwnStorage) {
  SteadyFountain fountain(500);
  fountain.system.keepId = true;
  std::unique_ptr<QXI_ParticleSystemMech> mech(
      static_cast<QXI_ParticleSystemMech*>(fountain.system.CreateRenderObject()));
  const QXI_ParticleSystemCtrl& clone = *mech->Controller();
  for (int frame = 1; frame <= 30; ++frame) mech->Update(static_cast<float>(frame) / 60.0f);
  ExpectAllInStorage(clone);
  EXPECT_EQ(fountain.system.storage.BlocksOut(), 0u);
}

// A particle another list still holds outlives its system, routines and all.
TEST(ParticleStorageTest, AParticleHeldElsewhereOutlivesItsSystem) {
  DS_SafePtr<ClassicParticle> kept;
  {
    auto fountain = std::make_unique<SteadyFountain>(500);
    for (int i = 0; i < 30; ++i) fountain->Frame();
    kept = fountain->system.particles.back();
  }
  ASSERT_EQ(kept.RefCount(), 1);
  const D3DXVECTOR3 before = kept->position;
  EXPECT_TRUE(kept->Update(0.01f));
  EXPECT_GT(kept->values[0], 0.0f);
  EXPECT_NE(kept->position, before);
  kept.Release();
}

}  // namespace

namespace {

// The stretch of memory one particle's own blocks span: its live-list link, its record, its
// control routine and each routine with its link (a routine many particles share lies where
// it was made, and is left out).
size_t ParticleSpan(const DS_SafePtr<ClassicParticle>& p) {
  uintptr_t low = UINTPTR_MAX;
  uintptr_t high = 0;
  auto take = [&](const void* block) {
    if (!block) return;
    const auto address = reinterpret_cast<uintptr_t>(block);
    low = std::min(low, address);
    high = std::max(high, address);
  };
  take(&p);
  take(p.Get());
  take(p->controlRoutine.Get());
  for (const DS_SafePtr<InnerParticleRoutine>& r : p->routines) {
    take(&r);
    if (r.RefCount() == 1) take(r.Get());
  }
  return static_cast<size_t>(high - low);
}

size_t WidestParticleSpan(const ParticleList& particles) {
  size_t widest = 0;
  for (const DS_SafePtr<ClassicParticle>& p : particles) widest = std::max(widest, ParticleSpan(p));
  return widest;
}

// Five generations of births and deaths: each renews the blocks of the one before.
template <class Steady>
Steady& Renewed(Steady& steady) {
  for (int i = 0; i < 600; ++i) steady.Frame();
  return steady;
}

// After generations of births and deaths, each particle's blocks still lie together, as a
// record with its routines would in a plain array: a newborn's blocks are made one after
// another, so it takes a dead particle's place whole rather than pieces of several.
TEST(ParticleStorageTest, EachParticlesBlocksStayTogetherAcrossGenerations) {
  SteadyFountain fountain(1000);
  SteadyVortex vortex(1000);
  SteadyStream stream(1000);
  SteadyPointField points(1000);
  SteadyField field(1000);
  struct Case {
    const char* name;
    const ParticleList& live;
  };
  const Case cases[] = {
      {"fountain", Renewed(fountain).system.particles},
      {"vortex", Renewed(vortex).system.particles},
      {"stream", Renewed(stream).system.particles},
      {"field of points", Renewed(points).system.particles},
      {"through space", Renewed(field).field.particles},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.live.size(), 500u) << c.name;
    // A particle with its link, control routine and three routines, each with a holder and
    // a link, takes about 600 bytes.
    EXPECT_LE(WidestParticleSpan(c.live), 1024u) << c.name;
  }
}

// Rain renews its drops in place too, though drops die in three ways: leaving the pane, and
// being absorbed into a drop that may itself die before the merge lets go of it. A merging
// drop's merge routine lies apart, with the other merges'; every other drop's blocks lie
// together. (A few drops of the first landings straddle two chunks of the storage.)
TEST(ParticleStorageTest, RainDropsBlocksStayTogetherThroughMerges) {
  SteadyRain rain(2000);
  size_t merged = 0;
  for (int i = 0; i < 240; ++i) {
    rain.Frame();
    for (const DS_SafePtr<ClassicParticle>& p : rain.system.particles)
      merged += (p->userWord & DS_RainOnGlass::kMerging) != 0;
  }
  ASSERT_GT(merged, 10000u);  // drop-frames spent merging
  size_t drops = 0;
  size_t together = 0;
  for (const DS_SafePtr<ClassicParticle>& p : rain.system.particles) {
    if (p->userWord & DS_RainOnGlass::kMerging) continue;
    ++drops;
    // A drop with its link, four routines, their holders and links takes about 700 bytes.
    together += ParticleSpan(p) <= 1024;
  }
  ASSERT_GT(drops, 1500u);
  EXPECT_GE(together, drops * 98 / 100) << together << " of " << drops;
}

}  // namespace
