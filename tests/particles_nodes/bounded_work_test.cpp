#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "particles_nodes/nodes/trace_node.h"
#include "particles_nodes/physics/curve_physics.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/physics/stripe_physics.h"
#include "particles_nodes/system/constructor.h"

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

// A node of `physics` below `parent`.
template <class Node = QXI_PtclSysNode_Emitter>
Node* AddNode(QXI_PtclSys_Node& parent, QXI_PtclSysPhys_Points* physics) {
  auto* node = new Node();
  node->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(physics);
  node->parent = &parent;
  parent.children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(node));
  return node;
}

QXI_PtclSysPhys_ConstPntGroup* Group(unsigned int count) {
  auto* group = new QXI_PtclSysPhys_ConstPntGroup();
  group->count.Set(count);
  return group;
}

// A source that owes far more than it has room for and whose particles never die.
template <class Source>
Source* Flood() {
  auto* source = new Source();
  source->emitCount.base.Set(1u << 30);
  source->lifetime.base.Set(0xFFFFFFFFu);
  return source;
}

// Guards the point budget of a system's whole tree: each maker has its own cap, but makers
// feed each other, and trails whose points never fade grow by a point per leader every
// frame for ever. The budget is lowered here so the trees reach it at once; at its real
// size a tree would take seconds and gigabytes to get there.
TEST(BoundedWorkTest, ASystemsWholeTreeStaysWithinItsPointBudget) {
  constexpr size_t kLimit = 50000;
  struct Case {
    std::string name;
    std::function<void(QXI_PtclSysNode_Root&)> grow;
  };
  const Case cases[] = {
      {"groups feeding groups",
       [](QXI_PtclSysNode_Root& root) { AddNode(*AddNode(root, Group(65536)), Group(65536)); }},
      {"trails that never fade",
       [](QXI_PtclSysNode_Root& root) {
         auto* trace = AddNode<QXI_PtclSysNode_Trace>(root, Group(4096));
         trace->traceLine->pointLifetime.base.Set(0xFFFFFFFFu);
         trace->enabled.Set(1);
       }},
      {"sources feeding sources",
       [](QXI_PtclSysNode_Root& root) {
         AddNode(*AddNode(root, Flood<QXI_PtclSysPhys_Source>()), Flood<QXI_PtclSysPhys_Source>());
       }},
      {"lattices",
       [](QXI_PtclSysNode_Root& root) {
         auto* lattice = Flood<QXI_PtclSysPhys_Lattice>();
         lattice->columns.Set(256);
         lattice->rows.Set(256);
         lattice->rowDelay.Set(0);
         AddNode(root, lattice);
       }},
  };
  for (const Case& c : cases) {
    QXI_PtclSys_Constructor system;
    QXI_PtclSysNode_Root& root = *system.root;
    root.budget = PointBudget(kLimit);
    c.grow(root);
    root.TakeParentParticles(ParticleList());
    size_t most = 0;
    for (int frame = 1; frame <= 15; ++frame) {
      // The root moves, and with it every trail's leader.
      root.physics->position.Set(D3DXVECTOR3(10.0f * static_cast<float>(frame), 0, 0));
      root.RunFrame(0, 0.05f, 1);
      most = std::max(most, root.CountPoints());
    }
    EXPECT_LE(most, kLimit + 1) << c.name;
    EXPECT_GE(root.CountPoints(), kLimit - 1) << c.name;
  }
}

}  // namespace
