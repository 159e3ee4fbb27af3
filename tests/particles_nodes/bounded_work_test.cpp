#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "particles_nodes/physics/curve_physics.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/physics/stripe_physics.h"

// Stored counts at the sizes a hostile project reaches. Each test's workload is that size,
// so work that grows faster than the records shows as a test that does not finish.
namespace {

constexpr size_t kMany = 65536;

ParticleList Parents(size_t count) {
  ParticleList parents;
  for (size_t i = 0; i < count; ++i) {
    parents.push_back(
        DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(static_cast<float>(i), 0, 0))));
  }
  return parents;
}

// Guards the drop of many records in one frame: each used to be erased on its own, moving
// every record behind it.
TEST(BoundedWorkTest, RecordsEndingInOneFrameGoInOnePassKeepingTheSurvivorsOrder) {
  struct Case {
    std::string kind;
    // Starts a record per parent.
    std::function<void(const ParticleList& parents)> start;
    // One step after every even parent died.
    std::function<void()> step;
    // The parents of the records left, in order.
    std::function<std::vector<const PtclSysParticle*>()> survivors;
  };
  QXI_PtclSysPhys_TraceLine trace;
  QXI_PtclSysPhys_FractalCurv curves;
  curves.iterations.Set(0);
  QXI_PtclSysPhys_Source source;
  QXI_PtclSysPhys_Lattice lattice;
  lattice.columns.Set(1);
  lattice.rows.Set(1);
  ParticleList born;
  const Case cases[] = {
      {"trace line",
       [&](const ParticleList& parents) {
         for (const auto& p : parents) trace.AddStripe(p);
       },
       // Past the trail points' life: the dead leaders' trails are empty.
       [&] { trace.Update(ParticleList(), 2.0f, born); },
       [&] {
         std::vector<const PtclSysParticle*> left;
         for (const StripeRecord& r : trace.stripes) left.push_back(r.leader.Get());
         return left;
       }},
      {"curves", [&](const ParticleList& parents) { curves.Emit(parents, born); },
       [&] { curves.Update(ParticleList(), 0.1f, born); },
       [&] {
         std::vector<const PtclSysParticle*> left;
         for (const StripeRecord& r : curves.stripes) left.push_back(r.leader->parent.Get());
         return left;
       }},
      {"sources", [&](const ParticleList& parents) { source.Emit(parents, born); },
       [&] { source.Update(ParticleList(), 0.1f, born); },
       [&] {
         std::vector<const PtclSysParticle*> left;
         for (const auto& r : source.sources) left.push_back(r->parent.Get());
         return left;
       }},
      {"lattices",
       [&](const ParticleList& parents) {
         lattice.Emit(parents, born);
         lattice.Update(ParticleList(), 0, born);  // a one-cell lattice per parent
         ASSERT_EQ(lattice.lattices.size(), parents.size());
       },
       [&] { lattice.Update(ParticleList(), 0, born); },
       [&] {
         std::vector<const PtclSysParticle*> left;
         for (const auto& r : lattice.lattices) left.push_back(r->parent.Get());
         return left;
       }},
  };
  for (const Case& c : cases) {
    ParticleList parents = Parents(kMany);
    c.start(parents);
    std::vector<const PtclSysParticle*> expected;
    for (size_t i = 0; i < parents.size(); ++i) {
      if (i % 2 == 0) {
        parents[i]->flags |= PtclSysParticle::kDead;
      } else {
        expected.push_back(parents[i].Get());
      }
    }
    c.step();
    EXPECT_EQ(c.survivors(), expected) << c.kind;
  }
}

// Guards a stored emit count of 2^30: a lattice started one grid per whole unit owed, and
// once the float owed passed 2^24 taking 1 off changed nothing, so the step never ended.
TEST(BoundedWorkTest, WhatASourceOwesIsPaidWithinItsRoomAndOnlyTheFractionKept) {
  struct Case {
    float owed;
    size_t particles;  // a plain source's births
    size_t lattices;   // a lattice's grids started
    float left;
  };
  const size_t latticeRoom = kMany / 25;  // grids of the default 5 x 5 cells
  const Case cases[] = {
      {3.5f, 3, 3, 0.5f},
      {1073741824.0f, kMany, latticeRoom, 0},
      {std::numeric_limits<float>::infinity(), kMany, latticeRoom, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
  };
  const ParticleList parent = Parents(1);
  ParticleList born;
  for (const Case& c : cases) {
    QXI_PtclSysPhys_Source source;
    QXI_PtclSysPhys_Lattice lattice;
    for (QXI_PtclSysPhys_Source* s : {&source, static_cast<QXI_PtclSysPhys_Source*>(&lattice)}) {
      s->Emit(parent, born);
      s->sources.at(0)->accumulator = c.owed;
      s->Update(ParticleList(), 0, born);  // a step of 0 pays out what is owed and adds nothing
      EXPECT_EQ(s->sources.at(0)->accumulator, c.left) << c.owed;
    }
    EXPECT_EQ(source.particles.size(), c.particles) << c.owed;
    EXPECT_EQ(lattice.lattices.size(), c.lattices) << c.owed;
  }
  // The stored count itself.
  QXI_PtclSysPhys_Lattice stored;
  stored.emitCount.base.Set(1u << 30);
  stored.Emit(parent, born);
  stored.Update(ParticleList(), 0.1f, born);
  EXPECT_EQ(stored.lattices.size(), latticeRoom);
  EXPECT_EQ(born.size(), 5 * latticeRoom);  // the first row of each
}

}  // namespace
