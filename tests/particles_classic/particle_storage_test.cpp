#include <gtest/gtest.h>

#include <memory>

#include "particles_classic/system/particle_system_mech.h"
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
