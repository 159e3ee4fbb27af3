#include "particles_nodes/particle_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "counting_transform.h"
#include "particles_nodes/nodes/picture_quads.h"

namespace {

// A particle whose every field that places it has a value of its own, so that a product
// taken in another order, or another particle's matrix, shows.
DS_SafePtr<PtclSysParticle> Placed(float seed, const DS_SafePtr<PtclSysParticle>& parent) {
  DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(seed, 2 * seed + 1, -seed / 3)));
  p->size = 1 + seed / 7;
  p->displacement = D3DXVECTOR3(0.25f * seed, -0.5f, 0.125f);
  D3DXMatrixRotationZ(&p->rotation, 0.3f + seed / 11);
  p->localMatrix._12 = 0.2f + seed / 13;
  p->localMatrix._21 = -0.1f * seed;
  p->localMatrix._33 = 1.5f;
  p->parent = parent;
  return p;
}

// The update walk asks for particles ahead of the one it is on: whatever a list's length
// against that distance and wherever the deaths fall, it updates each particle once and
// keeps the living in order. One letter a particle: 'l' lives, 'd' dies.
TEST(ParticleWalkTest, TheUpdateWalkUpdatesEachOnceAndKeepsTheLivingInOrder) {
  const char* const patterns[] = {
      "",           "l",          "d",         "ll",         "lll",        "llll",
      "lllll",      "dllll",      "lllld",     "ddddd",      "llldl",      "ldldldldld",
      "lllllddddd", "dddddlllll", "lllldllll", "lddddddddl", "llllllllll", "dllllllllld",
  };
  for (const std::string pattern : patterns) {
    ParticleList list;
    std::vector<int> calls(pattern.size(), 0);
    for (size_t i = 0; i < pattern.size(); ++i) {
      list.emplace_back(new PtclSysParticle(D3DXVECTOR3(static_cast<float>(i), 0, 0)));
      AttachTransform<CountingTransform>(*list.back(), pattern[i] == 'l', calls[i]);
    }
    UpdateParticleList(list, 0.1f);

    std::vector<float> kept, expected;
    for (const auto& p : list) kept.push_back(p->position.x);
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == 'l') expected.push_back(static_cast<float>(i));
      EXPECT_EQ(calls[i], 1) << pattern << " at " << i;
    }
    EXPECT_EQ(kept, expected) << pattern;
  }
}

// The walks ask for the front of each record: what an update and a quad read lies there.
TEST(ParticleWalkTest, TheFieldsAFrameReadsLieInTheRecordsFront) {
  const PtclSysParticle p;
  const auto end = [&p](const auto& field) {
    return static_cast<size_t>(reinterpret_cast<const char*>(&field + 1) - reinterpret_cast<const char*>(&p));
  };
  const size_t ends[] = {end(p.direction),   end(p.colour),    end(p.displacement), end(p.rotation),
                         end(p.localMatrix), end(p.world),     end(p.cells),        end(p.flags),
                         end(p.parent),      end(p.transforms)};
  for (size_t i = 0; i < sizeof(ends) / sizeof(ends[0]); ++i)
    EXPECT_LE(ends[i], PtclSysParticle::kFrameBytes) << "field " << i;
}

// A walk's model matrices are GetModelMatrix's to the bit, wherever its particles share
// ancestors: siblings in a row, a parent met again after others, a second root, and a
// chain deeper than the ancestors it remembers.
TEST(ParticleWalkTest, AWalksModelMatricesAreEachParticlesOwnToTheBit) {
  const DS_SafePtr<PtclSysParticle> none = DS_SafePtr<PtclSysParticle>::None();
  const auto rootA = Placed(1, none), rootB = Placed(2, none);
  const auto a = Placed(3, rootA), b = Placed(4, rootA), c = Placed(5, rootB);
  DS_SafePtr<PtclSysParticle> deep = c;
  for (int level = 0; level < 6; ++level) deep = Placed(6.0f + static_cast<float>(level), deep);
  const auto deepSibling = Placed(20, deep->parent);

  const ParticleList walk = {
      Placed(30, a), Placed(31, a), Placed(32, b),     rootA, Placed(33, a), Placed(34, c),
      deep,          deepSibling,   Placed(35, rootB), a,     rootB,         Placed(36, deep),
      Placed(37, b)};
  ModelMatrixWalk models;
  for (size_t i = 0; i < walk.size(); ++i) {
    const D3DXMATRIX expected = walk[i]->GetModelMatrix();
    const D3DXMATRIX got = models.Of(*walk[i]);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof(D3DXMATRIX)), 0) << "particle " << i;
  }
}

// The quad walks ask ahead too: over lists around that distance each particle's quad is
// written once, in order, where its own model matrix places it.
TEST(ParticleWalkTest, TheQuadWalksWriteEachParticlesQuadInOrder) {
  const DS_SafePtr<PtclSysParticle> root = Placed(1, DS_SafePtr<PtclSysParticle>::None());
  for (size_t length = 0; length <= 2 * kParticleLookAhead + 2; ++length) {
    ParticleList list;
    for (size_t i = 0; i < length; ++i) list.push_back(Placed(static_cast<float>(10 + i), root));
    const DX_V::PCT2 unwritten{-7, -7, -7, 0, 0, 0, 0, 0};
    std::vector<DX_V::PCT2> pictures(4 * length + 4, unwritten), glows(4 * length + 4, unwritten);
    WritePictureQuads(pictures.data(), list, PictureQuadStyle());
    WriteRadialGlowQuads(glows.data(), list, 1, 0xFFFFFF, 255);
    for (size_t i = 0; i < length; ++i) {
      const D3DXVECTOR3 origin = list[i]->GetModelOrigin();
      // Vertices 0 and 3 lie across the quad's centre from each other.
      for (const auto* quad : {&pictures[4 * i], &glows[4 * i]}) {
        EXPECT_FLOAT_EQ((quad[0].x + quad[3].x) / 2, origin.x) << length << " at " << i;
        EXPECT_FLOAT_EQ((quad[0].y + quad[3].y) / 2, origin.y) << length << " at " << i;
      }
    }
    EXPECT_EQ(pictures[4 * length].x, -7.0f) << length;
    EXPECT_EQ(glows[4 * length].x, -7.0f) << length;
  }
}

}  // namespace
