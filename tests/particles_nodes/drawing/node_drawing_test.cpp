/*
 * Draws node particle systems on the fixture's 64 × 32 back buffer and checks both the pixels and
 * the recorded effect calls. Most tests put a picture node under the root with AddPicture, turn on
 * an option (radial glow, glow, shadow or a background effect), make the run-time object with
 * Play, update it, draw one frame and read the back buffer. Glow modes of 1 or more read the scene
 * behind the particle, which shows as a prepass and a hand-over on the counting light. The last
 * tests check sizing from a texture, quad counts for many particles, and steady frames that
 * allocate nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../steady_nodes.h"
#include "node_draw_fixture.h"
#include "particles_nodes/effects/look_effects.h"
#include "player/render/quad_batches.h"
#include "support/allocation_counter.h"

namespace {

TEST_F(NodeDrawTest, ARedSquareAndARadialGlowCentredOnIt) {
  StoreEffects();
  // Each variant clears the slide's objects, so the first variant's object does not show in the
  // second.
  for (bool radial : {false, true}) {
    SCOPED_TRACE(radial ? "with the radial glow" : "the particle alone");
    objects.clear();
    ShowBackground(0xFF000080);
    QXI_PtclSys_Constructor system;
    // The centre of the 64 × 32 buffer.
    system.root->physics->position.Set(D3DXVECTOR3(32, 16, 0));
    QXI_PtclSysNode_Picture* picture = AddPicture(*system.root);
    if (radial) {
      QXI_PtclSysOption_RadialGlow& glow = picture->radialGlow;
      glow.enabled.Set(1);
      glow.size.Set(200);  // twice the node's size: 32 pixels
      glow.blendMode.Set(1);
      glow.texture.Set(Texture(L"green.dds", 8, 0xFF00FF00));
    }
    QXI_PtclSys_Obj* obj = Play(system);
    obj->Update(0.05f);
    // The radial glow adds a second record beside the particle's.
    EXPECT_EQ(obj->records.size(), radial ? 2u : 1u);
    EXPECT_EQ(DrawFrame(), 0);
    const Pixels pixels = BackBuffer();
    // Blend mode 1 adds the green glow: red plus green reads as yellow at the centre, and navy
    // plus green reads as 0x00FF80 in the ring.
    ExpectRgbNear(pixels.RgbAt(32, 16), radial ? 0xFFFF00 : 0xFF0000);
    ExpectRgbNear(pixels.RgbAt(2, 2), 0x000080);
    // 22 pixels right of the centre lies beyond the glow's 16-pixel half-width.
    ExpectRgbNear(pixels.RgbAt(54, 16), 0x000080);
    // Twelve pixels from the centre every way: outside the particle, inside the glow.
    for (const auto& [x, y] : {std::pair{20, 16}, {44, 16}, {32, 4}, {32, 28}})
      ExpectRgbNear(pixels.RgbAt(x, y), radial ? 0x00FF80 : 0x000080);
  }
}

TEST_F(NodeDrawTest, RecordedTechniquesTexturesAndPasses) {
  struct Case {
    const char* what;
    bool background;  // a particle asks for the background
    int additive;
    int glowBlend;  // -1: no glow
    const char* technique;
    const char* glowTechnique;
  };
  // Only glow modes of 1 or more read the scene, so mode 3 takes a prepass and a hand-over while
  // mode 0 takes neither; the background effect switches the particle to BlendNormal and binds a
  // second texture of its own.
  const Case cases[] = {
      {"plain", false, 0, -1, "BlendNormal_PMTexture", nullptr},
      {"additive", false, 1, -1, "BlendSum_PMTexture", nullptr},
      {"background", true, 0, -1, "BlendNormal", nullptr},
      {"glow over the background", false, 0, 3, "BlendNormal_PMTexture", "DrawGlowLinearDodge"},
      {"glow alone", false, 0, 0, "BlendNormal_PMTexture", "DrawGlowNormal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<EffectRecord>> made;
    int handOvers = 0;
    {
      RecordingEffects recording;
      ShowBackground(0xFF000000);
      StoreEffects();
      QXI_PtclSys_Constructor system;
      system.root->physics->position.Set(D3DXVECTOR3(32, 16, 0));
      QXI_PtclSysNode_Picture* picture = AddPicture(*system.root);
      picture->additive.Set(c.additive);
      if (c.background)
        picture->effects.Value().push_back(
            DS_SafePtr<QXI_ParticlSystem_Effect>(new QXI_PtclSysEffect<QXI_PtclSysEffect_BgTex>()));
      if (c.glowBlend >= 0) {
        picture->glow.enabled.Set(1);
        picture->glow.blendMode.Set(c.glowBlend);
        picture->glow.blurRounds.Set(1 << 30);  // bounded, not a stalled frame
      }
      QXI_PtclSys_Obj* obj = Play(system);
      obj->Update(0.05f);
      // Mode 3 needs the scene first; mode 0 draws without it.
      EXPECT_EQ(obj->NeedsPrepass(), c.glowBlend >= 1 ? 1 : 0);
      EXPECT_EQ(DrawFrame(), 0);
      handOvers = Counting().handOvers;
      made = recording.made();
      StartOver();
    }
    EXPECT_EQ(handOvers, c.glowBlend >= 1 ? 1 : 0);
    const EffectRecord* quads = RecordMadeFrom(made, LibraryEffectBytes("NodePictureEffect"));
    ASSERT_TRUE(quads);
    EXPECT_EQ(CallCount(*quads, std::string("SetTechnique ") + c.technique), 1);
    ASSERT_TRUE(quads->textures.count("Texture0") && quads->textures.count("Texture1"));
    if (!c.background) {
      // With no background effect, the second texture slot repeats the first.
      EXPECT_EQ(quads->textures.at("Texture1"), quads->textures.at("Texture0"));
    }
    if (c.background) {
      EXPECT_NE(quads->textures.at("Texture1"), quads->textures.at("Texture0"));
    }
    EXPECT_TRUE(quads->Balanced());
    const EffectRecord* glow = RecordMadeFrom(made, LibraryEffectBytes("ParticleEffect"));
    ASSERT_TRUE(glow);
    if (c.glowTechnique) {
      // With a glow, the particle itself is drawn once with BlendNormal_AlphaPM.
      EXPECT_EQ(CallCount(*quads, "SetTechnique BlendNormal_AlphaPM"), 1);
      EXPECT_EQ(CallCount(*glow, std::string("SetTechnique ") + c.glowTechnique), 1);
      EXPECT_EQ(CallCount(*glow, "SetTexture GlowTexture"), 1);
      EXPECT_EQ(CallCount(*glow, "SetTexture Background"), c.glowBlend >= 1 ? 1 : 0);
      EXPECT_EQ(glow->floats.at("GlowColor"), std::vector<float>({1, 1, 0}));
      EXPECT_EQ(glow->floats.at("GlowBrightness"), std::vector<float>({2}));
      // The 2^30 blur rounds asked for are held to 32 vertical blur passes.
      EXPECT_EQ(CallCount(*glow, "SetTechnique GaussianBlurV"), 32);
    } else {
      // Without a glow, the glow effect exists but is never begun.
      EXPECT_EQ(CallCount(*glow, "Begin"), 0);
    }
    EXPECT_TRUE(glow->Balanced());
  }
}

// A white particle of size 12 drawn with its options over a picture of one colour, on a
// light that offers the scene behind the particle as a background or not.
class NodeOptionDrawTest : public NodeDrawTest {
 protected:
  template <class SetUp>
  Pixels Draw(uint32_t scene, bool background, D3DXVECTOR3 at, SetUp&& setUp) {
    // Each call starts a fresh slide, light and document, so cases share nothing.
    StartOver();
    Counting().background = background;
    StoreEffects();
    ShowBackground(0xFF000000 | scene);
    QXI_PtclSys_Constructor system;
    system.root->physics->position.Set(at);
    QXI_PtclSysNode_Picture* picture = AddPicture(*system.root);
    picture->size.Set(12);
    picture->colour.Set(0xFFFFFF);
    setUp(*picture);
    Play(system)->Update(0.05f);
    EXPECT_EQ(DrawFrame(), 0);
    return BackBuffer();
  }
};

// At 315 degrees the shadow falls down and right, at 90 straight up; black at its default
// brightness of 0.5, it halves the scene where it lies whole and leaves it elsewhere.
TEST_F(NodeOptionDrawTest, TheShadowLiesAlongItsAngle) {
  struct Case {
    unsigned angle, distance;
    D3DXVECTOR3 at;
    std::pair<int, int> shadow;
    std::vector<std::pair<int, int>> clear;
  };
  // At 315 degrees, 14 is 14 × cos 45° ≈ 9.9 right and 9.9 down, from (24, 10) to about (34, 20);
  // at 90 degrees, 16 moves from (24, 26) straight up to (24, 10).
  const Case cases[] = {
      {315, 14, D3DXVECTOR3(24, 10, 0), {34, 20}, {{34, 2}, {14, 20}, {56, 20}}},  // 9.9 right, 9.9 down
      {90, 16, D3DXVECTOR3(24, 26, 0), {24, 10}, {{8, 26}, {40, 26}, {40, 10}}},   // 16 up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const Pixels pixels = Draw(0x808080, true, c.at, [&](QXI_PtclSysNode_Picture& picture) {
      picture.shadow.enabled.Set(1);
      picture.shadow.angle.Set(c.angle);
      picture.shadow.distance.base.Set(c.distance);
    });
    ExpectRgbNear(pixels.RgbAt(static_cast<int>(c.at.x), static_cast<int>(c.at.y)), 0xFFFFFF);
    // Half of 0x80 is 0x40: the black shadow at 0.5 halves the grey.
    ExpectRgbNear(pixels.RgbAt(c.shadow.first, c.shadow.second), 0x404040);
    for (const auto& [x, y] : c.clear) ExpectRgbNear(pixels.RgbAt(x, y), 0x808080);
  }
}

// The glow of each blend mode over a grey scene, worked out from how bright the blurred
// particle is just outside its edge (read first as a white glow laid over black); without
// a background every mode lays its colour over.
TEST_F(NodeOptionDrawTest, OuterGlowByBlendModeWithAndWithoutABackground) {
  const D3DXVECTOR3 at(32, 16, 0);
  // The size-12 particle centred at x 32 spans about 26 to 38, so x 25 lies just outside it.
  const int x = 25, y = 16;  // one pixel left of the particle
  const auto glow = [](int mode, unsigned long colour) {
    return [=](QXI_PtclSysNode_Picture& picture) {
      picture.glow.enabled.Set(1);
      picture.glow.blendMode.Set(mode);
      picture.glow.colour.Set(colour);
      picture.glow.brightness.Set(50);  // 1.0
      picture.glow.blurRounds.Set(0);
    };
  };
  // t is the low byte of a white glow laid over black, as a fraction of 255.
  const float t = static_cast<float>(Draw(0x000000, true, at, glow(0, 0xFFFFFF)).RgbAt(x, y) & 255) / 255;
  ASSERT_GT(t, 0.2f);
  ASSERT_LT(t, 0.5f);

  const float b = 64 / 255.0f;
  // In red, green, blue order: 0x0080FF as set gives red 1, green 128/255 and blue 0.
  const float colour[3] = {1, 128 / 255.0f, 0};  // 0x0080FF, red in the low byte
  const auto expected = [&](int formula) {
    uint32_t rgb = 0;
    for (int k = 0; k < 3; ++k) {
      const float g = colour[k] * t;
      // laid over, screen, colour dodge, linear dodge
      const float results[4] = {b + (colour[k] - b) * t, b + g * (1 - b), b / (1 - g), b + g};
      // Shifting before adding packs red into the top byte; each result is clamped at 1 and
      // rounded.
      rgb = rgb << 8 | static_cast<uint32_t>(std::min(results[formula], 1.0f) * 255 + 0.5f);
    }
    return rgb;
  };
  for (int mode : {0, 1, 2, 3}) {
    for (bool background : {true, false}) {
      SCOPED_TRACE(std::to_string(mode) + (background ? " over the scene" : " without a background"));
      const Pixels pixels = Draw(0x404040, background, at, glow(mode, 0x0080FF));
      // Without a background every mode must match the laid-over result, within 3 per channel.
      ExpectRgbNear(pixels.RgbAt(x, y), expected(background ? mode : 0), 3);
      ExpectRgbNear(pixels.RgbAt(32, 16), 0xFFFFFF);
      // A far corner keeps the scene untouched.
      ExpectRgbNear(pixels.RgbAt(4, 28), 0x404040);
    }
  }
}

TEST_F(NodeDrawTest, OnlyNodesWhoseOwnGlowReadsTheSceneTakeAPass) {
  struct Case {
    int parentGlow, childGlow, siblingGlow;  // blend modes; -1: off
    int passes;
  };
  // Passes count the nodes whose own mode reads the scene: parent and sibling at 3 give 2; a child
  // at 3 or 1 gives 1 whatever its parent does; modes of 0 alone give none.
  const Case cases[] = {{3, -1, 3, 2}, {0, 3, -1, 1}, {-1, 1, 0, 1}, {0, 0, -1, 0}};
  StoreEffects();
  for (const Case& c : cases) {
    objects.clear();
    light = std::make_unique<CountingLight>();
    ShowBackground(0xFF000000);
    QXI_PtclSys_Constructor system;
    QXI_PtclSysNode_Picture* parent = AddPicture(*system.root);
    QXI_PtclSysNode_Picture* child = AddPicture(*parent);
    QXI_PtclSysNode_Picture* sibling = AddPicture(*system.root);
    for (const auto& [node, blend] :
         {std::pair{parent, c.parentGlow}, {child, c.childGlow}, {sibling, c.siblingGlow}}) {
      node->glow.enabled.Set(blend >= 0 ? 1 : 0);
      node->glow.blendMode.Set(blend);
    }
    QXI_PtclSys_Obj* obj = Play(system);
    EXPECT_EQ(obj->NeedsPrepass(), c.passes);
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(Counting().handOvers, c.passes);
    // A node without its effect draws nothing and still takes its pass.
    parent->effect.Reset();
    Counting().handOvers = 0;
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(Counting().handOvers, c.passes);
  }
}

TEST_F(NodeDrawTest, SizeFromTheTextureAndItsCells) {
  StoreEffects();
  QXI_PtclSys_Constructor system;
  QXI_PtclSysNode_Picture* picture = AddPicture(*system.root);
  // Size 0 takes the size from the texture: 256 pixels wide in 4 columns gives 64.
  picture->size.Set(0);
  picture->textureSource.Set(Texture(L"wide.dds", 256, 0xFFFFFFFF, 4));
  Play(system);
  EXPECT_EQ(picture->size.Value(), 64u);
  // A cell is 64 wide and 256 tall, so the vertical axis is 4 times the width.
  EXPECT_FLOAT_EQ(picture->axisY.y, 4.0f);
}

TEST_F(NodeDrawTest, TwentyThousandParticlesDrawTwentyThousandQuads) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PtclSys_Constructor system;
  QXI_PtclSysNode_Picture* picture = AddPicture(*system.root);
  // The picture's physics is a constant group here, so its count sets the number of particles.
  static_cast<QXI_PtclSysPhys_ConstPntGroup&>(*picture->physics).count.Set(20000);
  QXI_PtclSys_Obj* obj = Play(system);
  ASSERT_EQ(picture->physics->particles.size(), 20000u);
  const MeshBufferTex2& record = obj->records[0];
  // Two triangles per particle.
  EXPECT_EQ(record.IndexedPrimitiveCount(), 40000u);
  UINT triangles = 0;
  ForEachIndexedBatch(record.VertexCount(), 0, record.IndexedPrimitiveCount(),
                      [&](const IndexedBatch& batch) { triangles += batch.triangles; });
  // The batches split the indexed draw, but their triangles add back up to all 40000.
  EXPECT_EQ(triangles, 40000u);
  EXPECT_EQ(DrawFrame(), 0);
}

TEST_F(NodeDrawTest, SteadyFramesAllocateNothingAndKeepTheirBuffers) {
  StoreEffects();
  SteadyNodeSystem steady(1000, Texture(L"white.dds", 8, 0xFFFFFFFF));
  // 100 frames of 0.05 bring the system to its steady population.
  for (int i = 0; i < 100; ++i) steady.obj->Update(steady.time += 0.05f);
  ASSERT_EQ(steady.obj->records.size(), 1u);
  const IDirect3DVertexBuffer9* buffer = steady.obj->records[0].VertexBuffer();
  ASSERT_TRUE(buffer);
  const size_t before = steady.picture->physics->particles.size();
  // About 1000 particles live once the system is steady, within 60.
  EXPECT_NEAR(static_cast<double>(before), 1000, 60);
  AllocationCounter counter;
  for (int i = 0; i < 100; ++i) steady.obj->Update(steady.time += 0.05f);
  EXPECT_EQ(counter.Count(), 0);
  // The same vertex buffer after 100 more frames, so no buffer was remade.
  EXPECT_EQ(steady.obj->records[0].VertexBuffer(), buffer);
  // Still two triangles per live particle.
  EXPECT_EQ(steady.obj->records[0].IndexedPrimitiveCount(), 2 * steady.picture->physics->particles.size());
}

}  // namespace
