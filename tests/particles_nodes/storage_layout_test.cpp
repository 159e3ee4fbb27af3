#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// The share of steps back in memory, walking a node's particles in list order: for each
// step from one particle to the next, each of the particle's blocks (record, transform list,
// each transform) counts once, as a step back when it lies before the same block of the
// particle before.
double ShareOfStepsBack(const ParticleList& particles) {
  size_t steps = 0, back = 0;
  for (size_t i = 1; i < particles.size(); ++i) {
    const PtclSysParticle& before = *particles[i - 1];
    const PtclSysParticle& now = *particles[i];
    std::vector<std::pair<const void*, const void*>> pairs = {
        {&before, &now}, {before.transforms.data(), now.transforms.data()}};
    for (size_t t = 0; t < now.transforms.size() && t < before.transforms.size(); ++t)
      pairs.push_back({before.transforms[t].Get(), now.transforms[t].Get()});
    for (const auto& pair : pairs) {
      ++steps;
      back += std::less<const void*>()(pair.second, pair.first);
    }
  }
  return steps ? static_cast<double>(back) / static_cast<double>(steps) : 1;
}

// A newborn's blocks are cut after the last newborn's, in each lane of its node, so the
// particles lie in memory in the order they were born, which is the order a frame walks
// them, whether they die in that order or not. Steps back remain where a lane's chunks
// follow each other down in memory; taken out of turn (a transform list regrown at birth,
// the transforms given after the records in the records' lane, or a dead particle's blocks
// reused when deaths do not follow births), a fifth of the steps or more go back.
TEST(StorageLayoutTest, AFrameWalksEachNodesParticlesInMemoryOrder) {
  RegisterNodeParticleClasses();
  for (Lifetimes lifetimes : {Lifetimes::kEqual, Lifetimes::kVaried}) {
    SCOPED_TRACE(static_cast<int>(lifetimes));
    SteadyNodeSystem steady(600, lifetimes);
    for (int i = 0; i < 200; ++i) steady.Frame();
    ASSERT_GT(steady.picture->physics->particles.size(), 500u);
    EXPECT_LT(ShareOfStepsBack(steady.emitter->physics->particles), 0.12);
    EXPECT_LT(ShareOfStepsBack(steady.picture->physics->particles), 0.12);
  }
}

// A running digest of bytes (FNV-1a, 64 bits).
class Digest {
 public:
  void Add(const void* bytes, size_t count) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) value_ = (value_ ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& value) {
    Add(&value, sizeof(T));
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 14695981039346656037ull;
};

// Where a system keeps its particles changes nothing a frame works out: 300 frames of a
// system, from a fixed seed, give the figures they gave before, bit for bit: every source
// particle's place and transparency, every picture's quad (place, colour, texture
// coordinates), the counts, and the next random draw, which shows the draws' order.
TEST(StorageLayoutTest, FramesGiveTheSameFiguresWhereverTheParticlesLie) {
  RegisterNodeParticleClasses();
  struct Case {
    Lifetimes lifetimes;
    uint64_t digest;
    size_t pictures;
    int nextDraw;
  };
  const Case cases[] = {{Lifetimes::kEqual, 0x1573ff070d7f03a0ull, 600, 19209},
                        {Lifetimes::kVaried, 0xa9b28b556eabf180ull, 622, 30576}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lifetimes));
    std::srand(7);
    SteadyNodeSystem steady(600, c.lifetimes);
    Digest digest;
    for (int frame = 0; frame < 300; ++frame) {
      steady.Frame();
      for (const auto& p : steady.emitter->physics->particles) {
        digest.Add(p->position);
        digest.Add(p->alpha);
      }
      const size_t pictures = steady.picture->physics->particles.size();
      digest.Add(pictures);
      digest.Add(steady.vertices.data(), 4 * pictures * sizeof(DX_V::PCT2));
    }
    const size_t pictures = steady.picture->physics->particles.size();
    const int nextDraw = std::rand();
    EXPECT_EQ(digest.Value(), c.digest);
    EXPECT_EQ(pictures, c.pictures);
    EXPECT_EQ(nextDraw, c.nextDraw);
  }
}

}  // namespace
