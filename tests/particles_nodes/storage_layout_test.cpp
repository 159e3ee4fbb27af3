#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "particles_nodes/registration.h"
#include "tests/particles_nodes/steady_nodes.h"

namespace {

// The blocks of a node's particles: each record, its transform list and its transforms.
void AddBlocks(const ParticleList& particles, int node, std::vector<std::pair<std::uintptr_t, int>>& blocks) {
  for (const auto& particle : particles) {
    blocks.push_back({reinterpret_cast<std::uintptr_t>(particle.Get()), node});
    blocks.push_back({reinterpret_cast<std::uintptr_t>(particle->transforms.data()), node});
    for (const auto& transform : particle->transforms)
      blocks.push_back({reinterpret_cast<std::uintptr_t>(transform.Get()), node});
  }
}

// Each node keeps its particles' data apart from the other nodes' of its system, so a walk
// over one node's particles does not step over the others': in address order the two
// nodes' blocks change hands only between the chunks they were cut from, not particle by
// particle. Checked once warm, when the dead have been replaced in the memory they left.
TEST(StorageLayoutTest, EachNodesParticlesLieApartFromTheOtherNodes) {
  RegisterNodeParticleClasses();
  SteadyNodeSystem steady(600);
  for (int i = 0; i < 60; ++i) steady.Frame();
  std::vector<std::pair<std::uintptr_t, int>> blocks;
  AddBlocks(steady.emitter->physics->particles, 0, blocks);
  AddBlocks(steady.picture->physics->particles, 1, blocks);
  ASSERT_GT(steady.picture->physics->particles.size(), 500u);
  std::sort(blocks.begin(), blocks.end());
  size_t changes = 0;
  for (size_t i = 1; i < blocks.size(); ++i) changes += blocks[i].second != blocks[i - 1].second;
  // About 1 KiB per particle and node, cut from 16 KiB chunks: some 40 chunks per node.
  EXPECT_LT(changes, 120u);
  EXPECT_GT(blocks.size(), 6 * 1000u);
}

}  // namespace
