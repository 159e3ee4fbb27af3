/*
 * Checks how particle-system trees draw on the fixture's back buffer. Each test builds a root with
 * leaves, stems or traces, turns it into a run-time mesh with Play, updates it, then draws one
 * frame. It then checks back-buffer pixels, primitive counts per record, or the calls that
 * RecordingEffects logged for the tree's and the blur's effects. Glow mode 2 needs a prepass, and
 * CountingLight counts the capture hand-over it causes. StoreEffects and ShowBackground come
 * before Play, so the mesh finds its effects and a background.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "particles_classic/tree/tree_presets.h"
#include "particles_classic/tree/tree_trace.h"
#include "support/allocation_counter.h"
#include "tree_draw_fixture.h"
#include "tree_fixtures.h"

namespace {

// One particle gives one quad, which is two triangles. The stored colour 0x0000FF draws as red, so
// the colour list keeps red in its low byte.
TEST_F(TreeDrawTest, ALeafDrawsARedQuadOnItsParticle) {
  StoreEffects();
  ShowBackground(0xFF000080);
  QXI_PSTree_Root root;
  root.position.Set(D3DXVECTOR3(32, 16, 0));
  AddLeaf(root.children);
  QXI_PtclSys_Mesh* mesh = Play(root);
  // Play already ran Update(0). This second step gives the point geometry its particle.
  mesh->Update(0.05f);
  ASSERT_EQ(mesh->records.size(), 1u);
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 2u);
  EXPECT_EQ(DrawFrame(), 0);
  const Pixels pixels = BackBuffer();
  // 16 x 16 about (32, 16).
  for (const auto& [x, y] : {std::pair{32, 16}, {26, 10}, {38, 22}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0xFF0000);
  // These points are 12 px or more from (32, 16), outside the quad's 8-px half size.
  for (const auto& [x, y] : {std::pair{2, 2}, {44, 16}, {20, 16}, {32, 4}, {32, 28}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0x000080);
}

// Four updates move the parent 6 px down each time, so the trace gathers one point per frame.
TEST_F(TreeDrawTest, ATraceDrawsAStripBehindItsMovingParent) {
  StoreEffects();
  ShowBackground(0xFF000080);
  QXI_PSTree_Root root;
  root.position.Set(D3DXVECTOR3(32, 4, 0));
  auto* trace = new QXI_PSTree_Trace();
  trace->texture.Set(Texture(L"white.dds", 8, 0xFFFFFFFF));
  trace->size.Set(3);
  trace->lifetime.Value() = 10;
  trace->colours.colours.Value() = {0x00FF00};
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(trace));
  QXI_PtclSys_Mesh* mesh = Play(root);
  // The seed heads along +y, so the strip runs down the middle, 6 pixels wide.
  float t = 0;
  for (float y : {4.0f, 10.0f, 16.0f, 22.0f}) {
    mesh->Root()->position.Set(D3DXVECTOR3(32, y, 0));
    mesh->Update(t += 0.05f);
  }
  ASSERT_EQ(trace->TrailCount(), 1u);
  const size_t points = trace->Trails()[0].points.size();
  EXPECT_GE(points, 4u);
  // Each gap between neighbouring points is a quad of two triangles, so 4 points make 6 triangles.
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 2 * (points - 1));
  EXPECT_EQ(DrawFrame(), 0);
  const Pixels pixels = BackBuffer();
  // Size 3 gives a half width of 3, so x = 30 and 34 fall inside the strip and x = 26 and 38 fall
  // outside.
  for (const auto& [x, y] : {std::pair{32, 6}, {32, 13}, {30, 20}, {34, 20}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0x00FF00);
  for (const auto& [x, y] : {std::pair{26, 13}, {38, 13}, {32, 27}, {2, 2}})
    ExpectRgbNear(pixels.RgbAt(x, y), 0x000080);
}

// The bare leaf has no geometry, so it gets no particles. It still takes a record, and that record
// holds zero primitives.
TEST_F(TreeDrawTest, ALeafWithoutParticlesKeepsItsRecordEmpty) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PSTree_Root root;
  auto* bare = new QXI_PSTree_Leaf();
  root.children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(bare));
  AddLeaf(root.children);
  QXI_PtclSys_Mesh* mesh = Play(root);
  ASSERT_EQ(mesh->records.size(), 2u);
  // Last child first: the drawing leaf has record 0.
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 2u);
  EXPECT_EQ(mesh->records[1].IndexedPrimitiveCount(), 0u);
  EXPECT_EQ(DrawFrame(), 0);
}

// Each case sets blend, premultiplied alpha, glow mode and whether the light offers a background.
// It then checks which techniques the tree's effect sets and how the blur effect is driven.
TEST_F(TreeDrawTest, TechniquesGlowsAndPassesThroughTheRecordingEffect) {
  struct Case {
    const char* what;
    int blend;
    bool premultiplied;
    int glowMode;
    bool background;  // the renderer offers one
    const char* technique;
    const char* glowTechnique;  // null: no glow
  };
  const Case cases[] = {
      {"normal", 0, false, 0, true, "BlendNormal", nullptr},
      {"normal, premultiplied", 0, true, 0, true, "BlendNormal_AlphaPM", nullptr},
      {"sum", 1, false, 0, true, "BlendSum", nullptr},
      {"sum, premultiplied", 1, true, 0, true, "BlendSum", nullptr},
      {"glow", 0, false, 1, true, "BlendNormal", "DrawGlowNormal"},
      {"glow over the background", 0, true, 2, true, "BlendNormal_AlphaPM", "DrawGlowScreen"},
      {"glow without a background", 1, false, 2, false, "BlendSum", "DrawGlowNormal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<EffectRecord>> made;
    int handOvers = 0;
    {
      RecordingEffects recording;
      ShowBackground(0xFF000000);
      Counting().background = c.background;
      StoreEffects();
      QXI_PSTree_Root root;
      root.position.Set(D3DXVECTOR3(32, 16, 0));
      QXI_PSTree_Leaf* leaf = AddLeaf(root.children);
      leaf->texture.Set(Texture(L"white.dds", 8, 0xFFFFFFFF, c.premultiplied));
      leaf->blend.Set(c.blend);
      leaf->glowMode.Set(c.glowMode);
      leaf->glowColour.Set(0x336699);
      leaf->glowBrightness.Set(25);
      // The blur runs kMaxBlurRounds times rather than 1 << 30, so a huge setting still finishes
      // the frame.
      leaf->blurRounds.Set(1 << 30);  // bounded, not a stalled frame
      QXI_PtclSys_Mesh* mesh = Play(root);
      EXPECT_EQ(mesh->NeedsPrepass(), c.glowMode == 2 ? 1 : 0);
      EXPECT_EQ(DrawFrame(), 0);
      handOvers = Counting().handOvers;
      made = recording.made();
      objects.clear();
      light = std::make_unique<CountingLight>();
      document = std::make_unique<DS_DocResManager>();
      DS_DocResManager::MakeCurrent(document.get());
    }
    // Only glow mode 2 hands control over for a capture, even when the light offers no background.
    EXPECT_EQ(handOvers, c.glowMode == 2 ? 1 : 0);
    const EffectRecord* tree = RecordMadeFrom(made, LibraryEffectBytes("RadialGlowEffect"));
    ASSERT_TRUE(tree);
    // The glow's capture draws with the leaf's own technique.
    EXPECT_EQ(CallCount(*tree, std::string("SetTechnique ") + c.technique), c.glowTechnique ? 2 : 1);
    EXPECT_TRUE(tree->textures.count("Texture0"));
    EXPECT_TRUE(tree->Balanced());
    EXPECT_EQ(tree->references, 0);
    const EffectRecord* blur = RecordMadeFrom(made, LibraryEffectBytes("ParticleEffect"));
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->references, 0);
    if (!c.glowTechnique) {
      EXPECT_EQ(CallCount(*blur, "Begin"), 0);
      continue;
    }
    EXPECT_EQ(CallCount(*tree, std::string("SetTechnique ") + c.glowTechnique), 1);
    EXPECT_EQ(CallCount(*tree, "SetTexture Background"),
              std::string(c.glowTechnique) == "DrawGlowScreen" ? 1 : 0);
    // 0x336699 reaches the effect low byte first: 0x99, 0x66, 0x33, each divided by 255.
    EXPECT_EQ(tree->floats.at("GlowColor"),
              std::vector<float>({0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f}));
    // A brightness of 25 reaches the effect as 0.5.
    EXPECT_EQ(tree->floats.at("GlowBrightness"), std::vector<float>({0.5f}));
    EXPECT_EQ(CallCount(*blur, "SetTechnique GaussianBlurV"), QXI_PSTree_Leaf::kMaxBlurRounds);
    EXPECT_TRUE(blur->Balanced());
  }
}

// A balloon asks for glow mode 2 but takes no prepass, no hand-over and no DrawGlow technique. It
// draws with PartyBalloon, and its two light-map settings become opacities after a leading 1: 40
// and 60 give 0.4 and 0.6.
TEST_F(TreeDrawTest, ABalloonBindsItsLightMapsAndTakesNoPass) {
  struct Case {
    uint32_t first, second;
    std::vector<float> opacities;
  };
  for (const Case& c : {Case{0, 0, {1, 0, 0}}, Case{40, 60, {1, 0.4f, 0.6f}}}) {
    std::vector<std::shared_ptr<EffectRecord>> made;
    {
      RecordingEffects recording;
      ShowBackground(0xFF000000);
      StoreEffects();
      QXI_PSTree_Root root;
      auto* balloon = AddLeaf<QXI_PartyBalloon>(root.children);
      balloon->glowMode.Set(2);
      balloon->lightMap1.Set(c.first);
      balloon->lightMap2.Set(c.second);
      QXI_PtclSys_Mesh* mesh = Play(root);
      EXPECT_EQ(mesh->NeedsPrepass(), 0);
      EXPECT_EQ(DrawFrame(), 0);
      EXPECT_EQ(Counting().handOvers, 0);
      made = recording.made();
      objects.clear();
      light = std::make_unique<CountingLight>();
      document = std::make_unique<DS_DocResManager>();
      DS_DocResManager::MakeCurrent(document.get());
    }
    const EffectRecord* tree = RecordMadeFrom(made, LibraryEffectBytes("RadialGlowEffect"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(CallCount(*tree, "SetTechnique PartyBalloon"), 1);
    for (const std::string& call : tree->calls) EXPECT_EQ(call.find("DrawGlow"), std::string::npos);
    // One texture set: the light maps are bound empty.
    ASSERT_TRUE(tree->textures.count("Texture0") && tree->textures.count("Texture1") &&
                tree->textures.count("Texture2"));
    // The balloon sets only the leaf's own texture on Texture0. Its two light-map slots are bound
    // as null.
    EXPECT_NE(tree->textures.at("Texture0"), nullptr);
    EXPECT_EQ(tree->textures.at("Texture1"), nullptr);
    EXPECT_EQ(tree->textures.at("Texture2"), nullptr);
    const std::vector<float>& opacities = tree->floats.at("LightMapsOpacity");
    ASSERT_EQ(opacities.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(opacities[i], c.opacities[i], 1e-6f);
    EXPECT_TRUE(tree->Balanced());
    EXPECT_EQ(tree->references, 0);
  }
}

// No effects are stored here, so nothing reaches the pixels and the centre keeps the blue
// background. The prepass and the hand-over still happen.
TEST_F(TreeDrawTest, WithoutItsEffectATreeDrawsNothingButTakesItsPasses) {
  ShowBackground(0xFF000080);
  QXI_PSTree_Root root;
  root.position.Set(D3DXVECTOR3(32, 16, 0));
  AddLeaf(root.children)->glowMode.Set(2);
  QXI_PtclSys_Mesh* mesh = Play(root);
  EXPECT_EQ(mesh->NeedsPrepass(), 1);
  EXPECT_EQ(DrawFrame(), 0);
  EXPECT_EQ(Counting().handOvers, 1);
  ExpectRgbNear(BackBuffer().RgbAt(32, 16), 0x000080);
}

// The first 100 frames let the swarm, the flowing parents and their trails reach a steady size.
// After that, the next 100 frames must not allocate at all.
TEST_F(TreeDrawTest, SteadyFramesAllocateNothing) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PSTree_Root root;
  // A wandering swarm with a leaf; and parents that come and go, each with a trace.
  auto* swarm = new QXI_PSGeometry_Swarm();
  swarm->Count.Set(40);
  swarm->Width.Set(20);
  swarm->Height.Set(10);
  swarm->WanderSpeed.Set(500);
  AddLeaf(AddStem(root.children, swarm)->children);
  // This stem's geometry emits one particle per live parent each frame, and each particle lives
  // 0.5 s. Parents keep arriving and dying, and each carries a trace.
  QXI_PSTree_Stem* flow = AddStem(root.children, new tree_fixtures::CountingGeometry(0, 1, 0.5f));
  AddLeaf(flow->children);
  auto* trace = new QXI_PSTree_Trace();
  trace->texture.Set(Texture(L"white.dds", 8, 0xFFFFFFFF));
  trace->size.Set(2);
  trace->lifetime.Value() = 0.3f;
  trace->glowMode.Set(1);
  flow->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(trace));
  QXI_PtclSys_Mesh* mesh = Play(root);

  float t = 0;
  auto frame = [&] { CircleFrame(*mesh, t += 0.05f); };
  for (int i = 0; i < 100; ++i) frame();
  ASSERT_GT(trace->TrailCount(), 5u);
  AllocationCounter counter;
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(counter.Count(), 0);
  // There are three records: one for each leaf and one for the trace.
  EXPECT_EQ(mesh->records.size(), 3u);
}

// A count of 0xFFFFFFFF stops at kMaxParticles. The leaf under the stem then gets one particle per
// swarm particle.
TEST_F(TreeDrawTest, AHostileCountStopsAtTheGeometrysCap) {
  StoreEffects();
  ShowBackground(0xFF000000);
  QXI_PSTree_Root root;
  auto* swarm = new QXI_PSGeometry_Swarm();
  swarm->Count.Set(0xFFFFFFFF);
  QXI_PSTree_Stem* stem = AddStem(root.children, swarm);
  QXI_PSTree_Leaf* leaf = AddLeaf(stem->children);
  QXI_PtclSys_Mesh* mesh = Play(root);
  EXPECT_EQ(swarm->Particles.size(), QXI_PtclSys_Geometry::kMaxParticles);
  EXPECT_EQ(leaf->geometry->Particles.size(), QXI_PtclSys_Geometry::kMaxParticles);
  mesh->Update(0.05f);
  // Every particle is drawn, in batches past what 16-bit indices reach.
  EXPECT_EQ(mesh->records[0].IndexedPrimitiveCount(), 2 * QXI_PtclSys_Geometry::kMaxParticles);
  EXPECT_EQ(DrawFrame(), 0);
}

}  // namespace
