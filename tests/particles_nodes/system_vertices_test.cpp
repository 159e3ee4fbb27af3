#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/registration.h"
#include "geometry/registration.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/registration.h"
#include "particles_nodes/system/constructor.h"
#include "player/registration.h"
#include "player/textures/texture_source.h"
#include "steady_nodes.h"
#include "support/allocation_counter.h"

namespace {

// A root at (100, 50) with a picture node of a point group of 3, size 32, red at 50 %
// transparency.
struct PictureTree {
  PictureTree() : picture(new QXI_PtclSysNode_Picture()) {
    RegisterCoreClasses();
    RegisterGeometryClasses();
    RegisterPlayerClasses();
    RegisterNodeParticleClasses();
    root.physics->position.Set(D3DXVECTOR3(100, 50, 0));
    static_cast<QXI_PtclSysPhys_ConstPntGroup&>(*picture->physics).count.Set(3);
    picture->size.Set(32);
    picture->colour.Set(0x0000FF);
    picture->colour.transparency.Set(50);
    picture->parent = &root;
    root.children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(picture));
    root.RunFrame(0, 0, 1);  // the root particle takes its place before the children are born
    root.TakeParentParticles(ParticleList());
  }
  std::vector<DX_V::PCT2> Frame(int timingMode = 0, float timelineValue = 1) {
    root.RunFrame(timingMode, 0, timelineValue);
    const ParticleList& list = picture->physics->particles;
    std::vector<DX_V::PCT2> out(4 * list.size());
    background = WritePictureQuads(out.data(), list, picture->QuadStyle(set));
    return out;
  }

  QXI_PtclSysNode_Root root;
  QXI_PtclSysNode_Picture* picture;
  TextureSet set;
  bool background = false;
};

TEST(PictureVerticesTest, QuadsAroundTheRootInTheNodeColour) {
  PictureTree tree;
  const std::vector<DX_V::PCT2> v = tree.Frame();
  ASSERT_EQ(v.size(), 12u);
  const float corners[4][2] = {{-16, 16}, {-16, -16}, {16, 16}, {16, -16}};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_FLOAT_EQ(v[i].x, 100 + corners[i % 4][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, 50 + corners[i % 4][1]) << i;
    EXPECT_EQ(v[i].colour, 0x7FFF0000u) << i;
    EXPECT_FLOAT_EQ(v[i].u, uv[i % 4][0]);
    EXPECT_FLOAT_EQ(v[i].v, uv[i % 4][1]);
    EXPECT_FLOAT_EQ(v[i].u2, uv[i % 4][0]);
    EXPECT_FLOAT_EQ(v[i].v2, uv[i % 4][1]);
  }
  EXPECT_FALSE(tree.background);
}

TEST(PictureVerticesTest, AlphaFromEffectsAndTheTimeline) {
  {
    PictureTree tree;
    auto* variator = new QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF>();
    variator->index = 2;
    variator->factor.param->base.Set(50);
    tree.picture->effects.Value().push_back(DS_SafePtr<QXI_ParticlSystem_Effect>(variator));
    tree.picture->OnParamChanged();  // the node's particles are made again, with the effect
    const std::vector<DX_V::PCT2> v = tree.Frame();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0x3FFF0000u);
  }
  {
    PictureTree tree;  // timing mode 1 fades through the root particle
    EXPECT_EQ(tree.Frame(1, 0.5f)[0].colour, 0x3FFF0000u);
    EXPECT_EQ(tree.Frame(0, 0.5f)[0].colour, 0x7FFF0000u);
  }
}

TEST(PictureVerticesTest, ColourBytesSaturate) {
  PictureTree tree;
  tree.picture->colour.Set(0x80FF60);
  tree.picture->colour.transparency.Set(0);
  tree.Frame();
  PtclSysParticle& p = *tree.picture->physics->particles[0];
  p.colour = D3DXVECTOR3(3, 0.5f, -1);
  p.alpha = 4;
  EXPECT_EQ(PictureQuadColour(tree.picture->QuadStyle(tree.set), p), 0xFFFF7F00u);
}

TEST(PictureVerticesTest, CellsFlipsAndTheBackground) {
  PictureTree tree;
  tree.picture->flipU.Set(1);
  tree.Frame();
  PtclSysParticle& p = *tree.picture->physics->particles[0];
  p.cells[4] = 1;  // column 1 of 4, row 0 of 2
  p.flags |= PtclSysParticle::kWantsBackground;
  PictureQuadStyle style = tree.picture->QuadStyle(tree.set);
  style.cellWidth = 0.25f;
  style.cellHeight = 0.5f;
  style.screenWidth = 200;
  style.screenHeight = 100;
  std::vector<DX_V::PCT2> v(4);
  EXPECT_TRUE(WritePictureQuads(v.data(), {tree.picture->physics->particles[0]}, style));
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);  // flipped: vertex 0 has the right edge
  EXPECT_FLOAT_EQ(v[2].u, 0.25f);
  EXPECT_FLOAT_EQ(v[0].v, 0.5f);
  EXPECT_FLOAT_EQ(v[1].v, 0.0f);
  // The second pair: the corners at birth as screen fractions.
  EXPECT_FLOAT_EQ(v[0].u2, 84.0f / 200);
  EXPECT_FLOAT_EQ(v[0].v2, 66.0f / 100);
  EXPECT_FLOAT_EQ(v[3].u2, 116.0f / 200);
  EXPECT_FLOAT_EQ(v[3].v2, 34.0f / 100);
}

TEST(PictureVerticesTest, RadialGlowQuads) {
  PictureTree tree;
  tree.Frame();
  ASSERT_EQ(tree.picture->physics->particles.size(), 3u);
  const ParticleList& list = tree.picture->physics->particles;
  std::vector<DX_V::PCT2> v(4 * list.size());
  WriteRadialGlowQuads(v.data(), list, 0.5f * 32, 0x0080FF, 127);
  const float corners[4][2] = {{-8, 8}, {-8, -8}, {8, 8}, {8, -8}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, 100 + corners[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, 50 + corners[i][1]);
    EXPECT_EQ(v[i].colour, 0x7FFF8000u);  // alpha 127 of 255 at world alpha 1, rounded
  }
  EXPECT_FLOAT_EQ(v[0].v, 1);
  EXPECT_FLOAT_EQ(v[3].u, 1);
}

// A random cell takes its column from the atlas's columns and its row from its rows.
TEST(PictureVerticesTest, RandomAtlasCellsSpanTheGrid) {
  srand(41);
  for (const auto& [columns, rows] : {std::pair{4u, 1u}, {1u, 4u}, {8u, 2u}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    QXI_PtclSysNode_Picture node;
    auto* source = new QXI_ResIDTex(DS_NamedFileLinkData());
    source->gridColumns = columns;
    source->gridRows = rows;
    source->speedInPercent.Set(1);  // a random cell each
    node.textureSource.Value() = DS_SafePtr<QXI_TextureSRC>(source);
    node.textureSource.textureSets.emplace_back();
    std::set<float> seenColumns, seenRows;
    for (int i = 0; i < 200; ++i) {
      const DS_SafePtr<PtclSysParticle> p(new PtclSysParticle());
      node.AttachTransforms(p);
      seenColumns.insert(p->cells[4]);
      seenRows.insert(p->cells[6]);
    }
    EXPECT_EQ(seenColumns.size(), columns);
    EXPECT_EQ(seenRows.size(), rows);
    EXPECT_EQ(*seenColumns.rbegin(), static_cast<float>(columns - 1));
    EXPECT_EQ(*seenRows.rbegin(), static_cast<float>(rows - 1));
  }
}

// A piece shows the part of the picture under it in the normalised square, and lands where
// that part is on the picture of `size` 200 and cell aspect 1.5.
TEST(PictureVerticesTest, ExplodingPiecesShowThePictureUnderThem) {
  RegisterNodeParticleClasses();
  struct Case {
    float x, y, size;
    float uFrom, uTo, vFrom, vTo;
    float placedX, placedY;
  };
  const Case cases[] = {
      {0, 0, 0.25f, 0.375f, 0.625f, 0.375f, 0.625f, 0, 0},  // stays at the centre
      {0.25f, -0.125f, 0.25f, 0.625f, 0.875f, 0.25f, 0.5f, 50, -37.5f},
      {0.5f, -0.5f, 0.1f, 0.95f, 1.05f, -0.05f, 0.05f, 100, -150},
  };
  QXI_PtclSysNodePic_Explode node;
  node.size.Set(200);
  node.axisY.y = 1.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    const DS_SafePtr<PtclSysParticle> held(new PtclSysParticle(D3DXVECTOR3(c.x, c.y, 0)));
    PtclSysParticle& piece = *held;
    piece.size = c.size;
    node.AttachTransforms(held);
    EXPECT_FLOAT_EQ(piece.cells[0], c.uFrom);
    EXPECT_FLOAT_EQ(piece.cells[1], c.uTo);
    EXPECT_FLOAT_EQ(piece.cells[2], c.vFrom);
    EXPECT_FLOAT_EQ(piece.cells[3], c.vTo);
    EXPECT_FLOAT_EQ(piece.position.x, c.placedX);
    EXPECT_FLOAT_EQ(piece.position.y, c.placedY);
    // Its birth matrix was taken before the position was scaled.
    EXPECT_FLOAT_EQ(piece.birthMatrix._41, c.x);
    EXPECT_FLOAT_EQ(piece.birthMatrix._42, c.y);
  }
}

// Whether the particles die in the order they were born or not. Warm is when the storage
// has met its most particles at once: with varied lifetimes, some seconds.
TEST(PictureVerticesTest, SteadyFramesAllocateNothing) {
  RegisterNodeParticleClasses();
  const std::pair<Lifetimes, int> cases[] = {{Lifetimes::kEqual, 60}, {Lifetimes::kVaried, 120}};
  for (const auto& [lifetimes, warmFrames] : cases) {
    SCOPED_TRACE(static_cast<int>(lifetimes));
    std::srand(1);  // the same draws, and with them the same deaths, in every run
    SteadyNodeSystem steady(2000, lifetimes);
    for (int i = 0; i < warmFrames; ++i) steady.Frame();
    const size_t live = steady.picture->physics->particles.size();
    EXPECT_NEAR(static_cast<double>(live), 2000, 150);
    AllocationCounter counter;
    for (int i = 0; i < 100; ++i) steady.Frame();
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_NEAR(static_cast<double>(steady.picture->physics->particles.size()), 2000, 150);
  }
}

// What a system's frames and bursts make lives in its own storage, apart from another
// system's: every particle of both nodes, its transform list and its transforms, and the
// source records. What it drops goes back there, so after a restart the storage has out
// only what the restart's burst made.
TEST(PictureVerticesTest, EachSystemMakesItsParticlesInItsOwnStorage) {
  RegisterNodeParticleClasses();
  SteadyNodeSystem first(500), second(300);
  for (int i = 0; i < 30; ++i) {
    first.Frame();
    second.Frame();
  }
  const FreeListStorage& firstStorage = first.system.root->storage;
  const FreeListStorage& secondStorage = second.system.root->storage;
  // Counts the blocks seen and those of them not held by `mine` alone.
  struct Seen {
    size_t blocks = 0, misplaced = 0;
  };
  auto check = [](const SteadyNodeSystem& steady, const FreeListStorage& mine, const FreeListStorage& other) {
    Seen seen;
    for (const ParticleList* list :
         {&steady.emitter->physics->particles, &steady.picture->physics->particles}) {
      for (const auto& particle : *list) {
        std::vector<const void*> own = {particle.Get(), particle->transforms.data()};
        for (const auto& transform : particle->transforms) own.push_back(transform.Get());
        for (const void* block : own) seen.misplaced += !mine.Holds(block) || other.Holds(block);
        seen.blocks += own.size();
      }
    }
    return seen;
  };
  const Seen inFirst = check(first, firstStorage, secondStorage);
  const Seen inSecond = check(second, secondStorage, firstStorage);
  EXPECT_EQ(inFirst.misplaced, 0u);
  EXPECT_EQ(inSecond.misplaced, 0u);
  EXPECT_GT(inFirst.blocks, 4 * 500u);
  EXPECT_GT(inSecond.blocks, 4 * 300u);
  EXPECT_GE(firstStorage.BlocksOut(), inFirst.blocks);
  EXPECT_GE(secondStorage.BlocksOut(), inSecond.blocks);

  const size_t secondOut = secondStorage.BlocksOut();
  first.system.Restart();
  EXPECT_TRUE(first.picture->physics->particles.empty());
  // The burst made a source record for the root particle: the record and its holder.
  const auto& sources = static_cast<const QXI_PtclSysPhys_Source&>(*first.emitter->physics).sources;
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_TRUE(firstStorage.Holds(sources[0].Get()));
  EXPECT_EQ(firstStorage.BlocksOut(), 2u);
  EXPECT_EQ(secondStorage.BlocksOut(), secondOut);
  // The next frames make the particles again in the same storage.
  for (int i = 0; i < 5; ++i) first.Frame();
  const Seen again = check(first, firstStorage, secondStorage);
  EXPECT_GT(again.blocks, 0u);
  EXPECT_EQ(again.misplaced, 0u);
}

}  // namespace
