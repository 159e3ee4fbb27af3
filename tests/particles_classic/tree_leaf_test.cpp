/*
 * Checks how a tree leaf is read and how it is drawn. The read tests run once per source mode.
 * They read a leaf block of each version 1 to 5 built by LeafBlock, check that the fields a
 * version stores are read and the rest keep their defaults, then check that saving and reading
 * again gives the same bytes. The quad tests feed one particle through WriteLeafQuads with a
 * LeafQuadStyle. They check the four corners, their colour and their texture coordinates against
 * values worked by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/all_classes.h"
#include "tree_fixtures.h"

namespace {

using namespace tree_fixtures;

class TreeLeafReadTest : public ::testing::TestWithParam<SourceMode> {
 protected:
  // Registers the classes so items can be made from the class names in the blocks.
  void SetUp() override { RegisterAllClasses(); }
};

TEST_P(TreeLeafReadTest, EveryVersionReadsItsFieldsAndDefaultsTheRest) {
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    std::unique_ptr<QXI_PSTree_Leaf> leaf = ReadItem<QXI_PSTree_Leaf>(LeafBlock(version), GetParam());
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->effectFile.Value().name, L"leaf.fxo");
    EXPECT_EQ(leaf->effectFile.Value().id, 88);
    const QXI_TextureSRC* source = leaf->texture.Value().Get();
    ASSERT_TRUE(source);
    // The old named link becomes a module-resource source.
    if (version == 1) {
      EXPECT_TRUE(dynamic_cast<const QXI_ResIDTex*>(source));
    }
    EXPECT_EQ(source->AtlasColumns(), 4u);
    EXPECT_EQ(source->AtlasRows(), 2u);
    EXPECT_EQ(leaf->texture.frameSpeed.Value(), 150u);
    EXPECT_EQ(leaf->texture.reverse.Value(), 1);
    EXPECT_EQ(leaf->flipV.Value(), 1);
    EXPECT_EQ(leaf->flipU.Value(), 0);
    EXPECT_EQ(leaf->size.Value(), 24u);
    EXPECT_EQ(leaf->colours.colours.Value(), (std::vector<unsigned long>{0x0000FF, 0x00FF00}));
    EXPECT_EQ(leaf->colours.mode.Value(), 1);
    EXPECT_EQ(leaf->colours.transparency.ScaledValue(), 204);
    EXPECT_EQ(leaf->blend.Value(), 1);
    EXPECT_EQ(leaf->glowMode.Value(), 2);
    EXPECT_EQ(leaf->glowSurface.reduction.Value(), 30);
    EXPECT_EQ(leaf->glowColour.Value(), 0x112233u);
    EXPECT_FLOAT_EQ(leaf->glowBrightness.ScaledValue(), 0.8f);
    EXPECT_EQ(leaf->blurRounds.Value(), 3);
    // Stretch base, spread and direction arrive in version 3; earlier versions keep 1.0, 1.0 and
    // 0.
    EXPECT_FLOAT_EQ(leaf->stretch.base.ScaledValue(), version >= 3 ? 0.8f : 1.0f);
    EXPECT_FLOAT_EQ(leaf->stretch.spread.ScaledValue(), version >= 3 ? 0.75f : 1.0f);
    EXPECT_EQ(leaf->stretchDirection.Value(), version >= 3 ? 45u : 0u);
    // _11 of the rotation is the cosine of the direction: about 0.7071 for 45 degrees and 1 for 0.
    EXPECT_NEAR(leaf->stretchDirection.Rotation()._11, version >= 3 ? 0.7071f : 1.0f, 1e-4f);
    // The pivots arrive in version 5 and are 0 before it.
    EXPECT_FLOAT_EQ(leaf->pivotX.ScaledValue(), version >= 5 ? -0.2f : 0.0f);
    EXPECT_FLOAT_EQ(leaf->pivotY.ScaledValue(), version >= 5 ? 0.2f : 0.0f);
    EXPECT_EQ(leaf->name, L"leaf");
    EXPECT_EQ(leaf->geometry->Name, L"leaf geo");
  }
}

TEST_P(TreeLeafReadTest, ALeafReadsBackWhatItSaves) {
  std::unique_ptr<QXI_PSTree_Leaf> leaf = ReadItem<QXI_PSTree_Leaf>(LeafBlock(5), GetParam());
  ASSERT_TRUE(leaf);
  ArchiveWriter saved;
  saved.Bytes(SavedBytes(*leaf));
  std::unique_ptr<QXI_PSTree_Leaf> again = ReadItem<QXI_PSTree_Leaf>(saved, GetParam());
  ASSERT_TRUE(again);
  // The re-read leaf must save, byte for byte, what the first one saved.
  EXPECT_EQ(SavedBytes(*again), SavedBytes(*leaf));
  EXPECT_EQ(again->pivotY.Value(), 70u);
  EXPECT_EQ(again->glowColour.Value(), 0x112233u);
}

// Each TEST_P in the suite runs against both a file source and a memory source.
INSTANTIATE_TEST_SUITE_P(BothModes, TreeLeafReadTest, ::testing::Values(SourceMode::File, SourceMode::Memory),
                         SourceModeName);

// ---- vertices

// One particle at (10, 20), red, opacity 1, and a leaf quad of 8 x 8.
class LeafQuadsTest : public ::testing::Test {
 protected:
  LeafQuadsTest() {
    particles.push_back(DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(10, 20, 0))));
    p().colour = D3DXVECTOR3(255, 0, 0);
    D3DXMatrixIdentity(&style.direction);
    style.width = 8;
    // A scale of 0.01 makes the stored 100 a factor of 1.0.
    stretch.base.SetScale(0.01f);
    stretch.base.Set(100);
  }
  PtclSysParticle& p() { return *particles[0]; }
  // The quad's corners and colours.
  std::vector<DX_V::PCT> Quad() {
    // Four vertices per particle.
    std::vector<DX_V::PCT> out(4 * particles.size());
    WriteLeafQuads(out.data(), particles, particles.size(), style);
    return out;
  }
  static void ExpectCorner(const DX_V::PCT& v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
  }

  ParticleList particles;
  LeafQuadStyle style;
  GraphSpreadParam stretch;
};

TEST_F(LeafQuadsTest, PivotsPlaceTheQuadAboutTheParticle) {
  struct Case {
    float pivotX, pivotY;
    float left, top;  // corner 1: (-w/2, -h/2)
  };
  // Pivot 50/50 centres the quad; 0/0 moves it by (+w/2, +h/2); the aspect makes it 16 high.
  const Case cases[] = {{0, 0, 6, 12}, {-0.5f, -0.5f, 10, 20}, {0.5f, 0, 2, 12}};
  style.aspect = 2;
  for (const Case& c : cases) {
    style.pivotX = c.pivotX;
    style.pivotY = c.pivotY;
    const std::vector<DX_V::PCT> q = Quad();
    // Corners 0 and 2 are the lower ones (top + 16) and 1 and 3 the upper ones. Corners 0 and 1
    // are on the left, 2 and 3 on the right.
    ExpectCorner(q[0], c.left, c.top + 16);
    ExpectCorner(q[1], c.left, c.top);
    ExpectCorner(q[2], c.left + 8, c.top + 16);
    ExpectCorner(q[3], c.left + 8, c.top);
  }
}

TEST_F(LeafQuadsTest, TheStretchFollowsItsDirectionAndItsSpread) {
  style.stretch = &stretch;
  // A base of 200 at scale 0.01 is a factor of 2.
  stretch.base.Set(200);
  // Spread 0: the graph x the base, no random part; along x at 0 degrees, along y at 90.
  std::vector<DX_V::PCT> q = Quad();
  // At 0 degrees the width grows from 8 to 16 around x 10, putting corner 1 at x 2 and corner 2 at
  // x 18, while the height stays 8.
  ExpectCorner(q[1], 2, 16);
  ExpectCorner(q[2], 18, 24);
  MediaDirection up;
  up.Set(90);
  style.direction = up.Rotation();
  q = Quad();
  // At 90 degrees the height grows to 16 around y 20 instead, and the width stays 8.
  ExpectCorner(q[1], 6, 12);
  ExpectCorner(q[2], 14, 28);
  // A spread draws one number per particle per frame: the quads differ from frame to frame.
  stretch.spread.Set(100);
  const float first = Quad()[2].y;
  const float second = Quad()[2].y;
  EXPECT_NE(first, second);
  // The test requires the random draw to stay within the spread-0 extent of 28.
  EXPECT_LE(second, 28.0f);
}

TEST_F(LeafQuadsTest, ColoursSaturateAndTheParentsOpacityWeighs) {
  struct Case {
    const char* what;
    float alpha, red, parentAlpha;  // parentAlpha < 0: no parent
    D3DCOLOR colour;
  };
  const Case cases[] = {
      {"plain", 1, 255, -1, 0xCCFF0000},           {"opacity 1.3", 1.3f, 255, -1, 0xFFFF0000},
      {"red 300", 1, 300, -1, 0xCCFF0000},         {"negative", -1, -5, -1, 0x00000000},
      {"half a parent", 1, 255, 0.5f, 0x66FF0000},
  };
  // 204 is 0xCC. Alpha 1 gives 0xCC, and 1.3 gives 265, which saturates to 0xFF. Red 300 saturates
  // to 0xFF, a negative alpha and red give 0, and a parent at 0.5 gives 102 (0x66).
  style.alpha = 204;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p().alpha = c.alpha;
    p().colour.x = c.red;
    // The parent is cleared in each case so one case's parent does not carry into the next.
    p().parent = DS_SafePtr<PtclSysParticle>();
    if (c.parentAlpha >= 0) {
      p().parent = DS_SafePtr<PtclSysParticle>(new PtclSysParticle());
      p().parent->alpha = c.parentAlpha;
    }
    for (const DX_V::PCT& v : Quad()) EXPECT_EQ(v.colour, c.colour);
  }
}

TEST_F(LeafQuadsTest, TextureCoordinatesFlipThenTakeTheAtlasCell) {
  style.uScale = 0.5f;
  style.vScale = 0.25f;
  p().texCell[0] = 0.5f;  // a cell of 2 x 4, the second column, the third row
  p().texCell[1] = 0.25f;
  p().texCell[2] = 0.5f;
  p().texCell[3] = 0.5f;
  struct Case {
    bool flipU, flipV;
    float u0, v0;  // corner 0; corner 3 is the opposite one
  };
  // Unflipped, corner 0 is (0, vScale); flipU moves its u to uScale and flipV moves its v to 0.
  // Each coordinate then takes the cell: u times texCell[0] plus texCell[2], and v times
  // texCell[1] plus texCell[3]. With flipU, for example, u is 0.5 x 0.5 + 0.5 = 0.75.
  for (const Case& c :
       {Case{false, false, 0, 0.25f}, Case{true, false, 0.5f, 0.25f}, Case{false, true, 0, 0}}) {
    style.flipU = c.flipU;
    style.flipV = c.flipV;
    const std::vector<DX_V::PCT> q = Quad();
    // Corner 3 mirrors corner 0 within the flipped-but-unscaled range.
    const float u3 = 0.5f - c.u0, v3 = 0.25f - c.v0;
    EXPECT_FLOAT_EQ(q[0].u, c.u0 * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(q[0].v, c.v0 * 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(q[3].u, u3 * 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(q[3].v, v3 * 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(q[1].u, q[0].u);
    EXPECT_FLOAT_EQ(q[2].v, q[0].v);
  }
}

TEST_F(LeafQuadsTest, TheWorldMatrixComesAfterThePosition) {
  // The seed's scaling by 50 % about (0, 20): the quad shrinks towards it.
  D3DXMatrixTranslation(&p().world, 0, -20, 0);
  D3DXMATRIX s, back;
  D3DXMatrixScaling(&s, 0.5f, 0.5f, 0.5f);
  D3DXMatrixTranslation(&back, 0, 20, 0);
  // Translate by (0, -20), halve, then translate back: a scaling by 0.5 about (0, 20).
  p().world = p().world * s * back;
  const std::vector<DX_V::PCT> q = Quad();
  // Unscaled, the quad spans (6, 16) to (14, 24); halving about (0, 20) gives (3, 18) and (7, 22),
  // so the world matrix acts on the finished corners.
  ExpectCorner(q[1], 3, 18);
  ExpectCorner(q[2], 7, 22);
}

}  // namespace
