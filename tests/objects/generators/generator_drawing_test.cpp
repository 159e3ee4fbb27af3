/*
 * Tests that particle generators draw correctly, both through the document's compiled effect and
 * without one. Each test sets up a generator and hands it to Make, which builds the run-time
 * object and keeps it in the fixture's objects list. Frame then renders the slide. A test checks
 * either the calls that RecordingEffects captured on the effect, or the pixels that came back.
 * Tests that record calls assert that exactly one effect was made and read everything from that
 * one record, so calls from earlier cases pile up in it. The small generator classes below place
 * sprites by hand and each pick one draw path: masked, joined or two targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "generator_fixtures.h"
#include "objects/generators/air_brush_kinds.h"
#include "objects/generators/animated_font.h"
#include "objects/generators/falling_stars.h"
#include "objects/generators/firework.h"
#include "objects/generators/lightning.h"
#include "objects/generators/particle_processes.h"
#include "objects/generators/plant.h"
#include "objects/generators/radial_rays.h"
#include "objects/generators/smoke.h"
#include "objects/generators/sprite_animations.h"
#include "objects/object_draw_fixture.h"
#include "player/slides/slide_container.h"
#include "player/textures/ping_pong_target.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"

namespace {

using namespace generator_fixtures;

// Opaque ARGB colours. Pixel checks compare RgbAt results against their low 24 bits, so the alpha
// byte never takes part.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
// The resource the generators name by default; the stand-in module lacks it, so the
// project's copy serves.
const FileLinkKey kEffect{L"assetpak.dll", 116};

// A generator of sprites the test places, drawn on the masked path with slot 0's texture.
class MaskedSprites : public DS_TexParticleGenerator {
 public:
  // Calls the base first, then CreateTarget, so Draw's masked path has a target to draw into. Then
  // writes one layer holding one side x side quad per entry of sprites, tinted by colour. Because
  // Advance does nothing, these quads are all that any frame draws. So sprites, side and colour
  // must be set before Make.
  void BindRenderObject(DS_ParticlesObj& object) override {
    DS_TexParticleGenerator::BindRenderObject(object);
    CreateTarget();
    object.SetLayerCount(1);
    // SetLayerSize takes a 32-bit count, so the vector size is narrowed here.
    object.SetLayerSize(0, static_cast<uint32_t>(sprites.size()));
    for (uint32_t i = 0; i < sprites.size(); ++i) {
      SpriteQuad quad;
      MakeSpriteQuad(quad, sprites[i].x, sprites[i].y, 0, side, side);
      SetQuadColour(quad, colour);
      object.SetSprite(0, i, quad);
    }
    // Unlocked once, after every SetSprite call on layer 0 has been made.
    object.UnlockLayer(0);
  }
  void Advance(float, DS_ParticlesObj&) override {}
  // Draws through the first image slot. With the generator effect, TheMaskedPathMasksThenComposes
  // shows the result: a "BlendMask" pass into the target, then a "CommonTex" pass that composes
  // it.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override {
    DrawMaskedLayer(renderer, object, SlotTexture(0));
  }
  // Returns the same dynamic type, copying sprites, side and colour along with the base state.
  // This is what lets tests cast run->Generator() back to MaskedSprites.
  DS_ParticleGenerator* Clone() const override { return new MaskedSprites(*this); }

  // Sprite positions in slide pixels, one quad each. The vector may be empty; SetLayerSize then
  // gets 0.
  std::vector<D3DXVECTOR2> sprites;
  float side = 16;
  // Opaque white by default, so the slot's picture shows untinted. Tests lower its alpha to get
  // partial cover.
  D3DCOLOR colour = 0xFFFFFFFF;
};

// A single rectangle drawn straight on the masked path.
class Rect : public DS_SingleRectGN {
 public:
  // Puts DS_SingleRectGN's single rectangle on the same masked path as MaskedSprites, using slot
  // 0's picture.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override {
    DrawMaskedLayer(renderer, object, SlotTexture(0));
  }
  DS_ParticleGenerator* Clone() const override { return new Rect(*this); }
};

// Generators drawn on the objects' test slide, with their pictures and effects stored.
class GeneratorDrawTest : public ObjectDrawTest {
 protected:
  // Stores the library's "GeneratorEffect" bytes under kEffect. Tests call it before Make and
  // Frame.
  void StoreGeneratorEffect() { StoreEffect("GeneratorEffect", kEffect); }
  // Copies the named effect's bytes from the effect library into a StoredResource keyed by the
  // link's id and name. The record is appended to the document's list for that key, so calling
  // this twice for one key leaves two records.
  void StoreEffect(const std::string& name, const FileLinkKey& key) {
    const std::vector<uint8_t> bytes = LibraryEffectBytes(name);
    StoredResource record(static_cast<uint32_t>(key.id), key.name);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetStoredResources(ResourceKey(key)).push_back(record);
  }
  // A white bolt of two generations across the middle, its core 4 wide and its glow 8,
  // through the generator effect.
  void SetBolt(DS_LightningGN& lightning) {
    // No jaggedness is set here. ALightningBoltLightsItsPathThroughTheWrittenEffect relies on the
    // bolt staying on the line y = 16 from x 4 to 60.
    lightning.effectLink.Set(kEffect);
    lightning.images = {Picture(L"bolt.dds", 1, 1, {kWhite})};
    lightning.startPoint.Value() = D3DXVECTOR3(4, 16, 0);
    lightning.endPoint.Value() = D3DXVECTOR3(60, 16, 0);
    lightning.generations.Set(2);
    lightning.coreWidth.Set(4);
    lightning.glowWidth.Set(8);
  }
  // The fixture's objects list takes ownership of the run-time object. The returned pointer stays
  // valid only until that list is cleared or reassigned, which is why loops call objects.clear()
  // before each Make.
  DS_ParticlesObj* Make(DS_ParticleGenerator& generator) {
    auto* run = static_cast<DS_ParticlesObj*>(generator.CreateRenderObject());
    objects.emplace_back(run);
    return run;
  }
};

// The calls from the first `first` on.
std::vector<std::string> From(const EffectRecord& record, const std::string& first) {
  // std::find needs an exact match. If `first` never occurs, `it` is end() and the result is
  // empty, so a missing technique makes the later EXPECT_EQ fail rather than crash.
  const auto it = std::find(record.calls.begin(), record.calls.end(), first);
  return std::vector<std::string>(it, record.calls.end());
}

// Of those, the techniques, textures and draws ("Begin").
std::vector<std::string> Draws(const EffectRecord& record, const std::string& first) {
  // rfind(prefix, 0) == 0 is a prefix test. "SetTechnique Main" and "SetTexture Texture2" are
  // kept; "SetMatrix ..." and "BeginPass 0" are dropped. "Begin" must match exactly, so each kept
  // "Begin" stands for one draw.
  std::vector<std::string> calls;
  for (const std::string& call : From(record, first))
    if (call == "Begin" || call.rfind("SetTechnique", 0) == 0 || call.rfind("SetTexture", 0) == 0)
      calls.push_back(call);
  return calls;
}

// One MaskedSprites per blend mode. The test checks the final technique and where the layer
// target's texture was bound.
TEST_F(GeneratorDrawTest, ComposingPicksTheTechniqueAndTexturesOfTheBlendMode) {
  struct Case {
    int mode;
    const char* technique;
    bool sceneFirst;
  };
  // sceneFirst marks modes 1 and 2, the only ones that need a prepass. There the layer target is
  // expected in "Texture2" and another texture in "Texture1". Mode 4 keeps "BlendMask" as its last
  // technique, with "Texture1" unbound at the end.
  const Case cases[] = {{0, "CommonTex", false},
                        {1, "Blend_ScreenTex", true},
                        {2, "Blend_ColorDodgeTex", true},
                        {3, "Blend_SumTex", false},
                        {4, "BlendMask", false}};
  StoreGeneratorEffect();
  // The document makes the effect once; every object shares it.
  RecordingEffects recording;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend mode " << c.mode);
    MaskedSprites gen;
    gen.effectLink.Set(kEffect);
    gen.blendMode.Set(c.mode);
    gen.sprites = {{16, 16}};
    // Only this case's object is drawn. The shared effect's record keeps growing, though, so
    // r.technique and r.textures hold whatever the last case's draw left set.
    objects.clear();
    DS_ParticlesObj* run = Make(gen);
    // NeedsPrepass returns 1 only for modes 1 and 2; mode 0 gives 0.
    EXPECT_EQ(run->NeedsPrepass(), c.mode == 1 || c.mode == 2 ? 1 : 0);
    Frame(0.1f);
    ASSERT_EQ(recording.made().size(), 1u);
    const EffectRecord& r = *recording.made()[0];
    auto& g = static_cast<MaskedSprites&>(*run->Generator());
    EXPECT_EQ(r.technique, c.technique) << "mode 4 keeps the masking technique";
    // Texture(0) of the generator's target is the texture the layer was drawn into, which is what
    // the compose step binds.
    IDirect3DBaseTexture9* layers = g.Target()->Texture(0);
    ASSERT_NE(layers, nullptr);
    if (c.sceneFirst) {
      EXPECT_NE(r.textures.at("Texture1"), layers);
      EXPECT_EQ(r.textures.at("Texture2"), layers);
    } else {
      // For mode 4, nullptr in "Texture1" is the expected final state; every other mode leaves the
      // layer texture there.
      EXPECT_EQ(r.textures.at("Texture1"), c.mode == 4 ? nullptr : layers);
    }
    EXPECT_TRUE(r.Balanced());
  }
}

// Pins the whole masked sequence: one masking pass into the target, then one composing pass. Each
// pass is bracketed by Begin and End.
TEST_F(GeneratorDrawTest, TheMaskedPathMasksThenComposes) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  MaskedSprites gen;
  gen.effectLink.Set(kEffect);
  gen.sprites = {{16, 16}};
  Make(gen);
  Frame(0.1f);
  ASSERT_EQ(recording.made().size(), 1u);
  const std::vector<std::string> expected = {
      "SetTechnique BlendMask", "SetTexture Texture1", "Begin", "BeginPass 0", "EndPass", "End",
      "SetTechnique CommonTex", "SetTexture Texture1", "Begin", "BeginPass 0", "EndPass", "End"};
  std::vector<std::string> calls = From(*recording.made()[0], "SetTechnique BlendMask");
  // SetMatrix calls fall between these steps and are not what is being checked, so they are
  // removed before comparing.
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.rfind("SetMatrix", 0) == 0; }),
              calls.end());
  EXPECT_EQ(calls, expected);
}

// Falling stars with a trail go through two targets. NeedsPrepass is 1 even at the default blend
// mode.
TEST_F(GeneratorDrawTest, TwoTargetsComposeOverThePictureBeneath) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  DS_FallingStars stars;
  stars.effectLink.Set(kEffect);
  stars.images = {Picture(L"a.dds", 1, 1, {kRed}), Picture(L"b.dds", 1, 1, {kGreen}),
                  Picture(L"c.dds", 1, 1, {kBlue}), Picture(L"d.dds", 1, 1, {kWhite})};
  stars.starSize.Set(8);
  stars.trailEnabled.Set(1);
  stars.trailSize.Set(100);
  DS_ParticlesObj* run = Make(stars);
  EXPECT_EQ(run->NeedsPrepass(), 1);
  auto& g = static_cast<DS_FallingStars&>(*run->Generator());
  // A star added by hand to the cloned generator's mainParticles, with a PKinetic process, so the
  // first frame already has something in its layers.
  GenParticle star(D3DXVECTOR3(20, 10, 0));
  star.Add<PKinetic>(D3DXVECTOR3(300, 0, 0), D3DXVECTOR3(0, 0, 0));
  g.mainParticles.push_back(star);
  Frame(0.1f);
  ASSERT_EQ(recording.made().size(), 1u);
  const EffectRecord& r = *recording.made()[0];
  // Read after the frame, so j names the target texture that the "Main" pass bound as current.
  const int j = g.Target()->Index();
  std::vector<std::string> calls;
  // Techniques and texture binds from the max-masking pass on. Four "Texture1" binds come under
  // "BlendMask_Max", then "Main" binds three textures.
  for (const std::string& call : From(r, "SetTechnique BlendMask_Max"))
    if (call.rfind("SetTechnique", 0) == 0 || call.rfind("SetTexture", 0) == 0) calls.push_back(call);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "SetTechnique BlendMask_Max", "SetTexture Texture1", "SetTexture Texture1",
                       "SetTexture Texture1", "SetTexture Texture1", "SetTechnique Main",
                       "SetTexture Texture1", "SetTexture Texture2", "SetTexture Texture3"}));
  EXPECT_EQ(r.technique, "Main");
  EXPECT_EQ(r.textures.at("Texture2"), g.Target()->Current());
  EXPECT_EQ(r.textures.at("Texture2"), g.Target()->Texture(j));
  // Texture3 gets the other texture of the pair. For example, j = 0 puts Texture(1) in "Texture3",
  // and j = 1 puts Texture(0) there.
  EXPECT_EQ(r.textures.at("Texture3"), g.Target()->Texture((j + 1) % 2));
  // "Texture1" is neither target texture; it carries the picture beneath that the prepass
  // captured.
  EXPECT_NE(r.textures.at("Texture1"), g.Target()->Texture(0));
  EXPECT_NE(r.textures.at("Texture1"), g.Target()->Texture(1));
  EXPECT_TRUE(r.Balanced());

  // Each frame selects the other texture for layers 3 and 2.
  Frame(0.2f);
  // The index alternates each frame: j = 0 becomes 1, and j = 1 becomes 0.
  EXPECT_EQ(g.Target()->Index(), (j + 1) % 2);
}

// One sprite in each layer: sprite i of `sprites` alone in layer i.
class LayerSprites : public MaskedSprites {
 public:
  // The base call still creates the target and fills layer 0 with every sprite. SetLayerCount then
  // makes one layer per sprite, and SetLayerSize(0, 1) shrinks layer 0 back to its single sprite.
  // Each layer is unlocked right after its one SetSprite call.
  void BindRenderObject(DS_ParticlesObj& object) override {
    MaskedSprites::BindRenderObject(object);
    object.SetLayerCount(sprites.size());
    for (size_t layer = 0; layer < sprites.size(); ++layer) {
      object.SetLayerSize(layer, 1);
      SpriteQuad quad;
      MakeSpriteQuad(quad, sprites[layer].x, sprites[layer].y, 0, side, side);
      SetQuadColour(quad, colour);
      object.SetSprite(layer, 0, quad);
      object.UnlockLayer(layer);
    }
  }
};

// Two layers joined into the target, then composed.
class JoinedSprites : public LayerSprites {
 public:
  // Joins the layers in the target, then composes the target once.
  // JoinedLayersDrawEachWithItsSlotsTexture shows two "JoinMask" draws for two layers, each with
  // its own "Texture1" bind, and one "CommonTex" draw.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override {
    DrawJoinedLayers(1, renderer, object);
    ComposeTarget(renderer);
  }
  DS_ParticleGenerator* Clone() const override { return new JoinedSprites(*this); }
};

// The two sprites overlap at (16, 16). Only the call order is checked: a texture bind before each
// layer's draw.
TEST_F(GeneratorDrawTest, JoinedLayersDrawEachWithItsSlotsTexture) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  JoinedSprites gen;
  gen.effectLink.Set(kEffect);
  gen.images = {Picture(L"a.dds", 1, 1, {kRed}), Picture(L"b.dds", 1, 1, {kGreen})};
  gen.sprites = {{16, 16}, {16, 16}};
  Make(gen);
  Frame(0.1f);
  ASSERT_EQ(recording.made().size(), 1u);
  EXPECT_EQ(Draws(*recording.made()[0], "SetTechnique JoinMask"),
            (std::vector<std::string>{"SetTechnique JoinMask", "SetTexture Texture1", "Begin",
                                      "SetTexture Texture1", "Begin", "SetTechnique CommonTex",
                                      "SetTexture Texture1", "Begin"}));
}

// Layers 0 and 1 into the two targets with slot 0's texture, then composed.
const std::vector<std::string> kLayersZeroAndOneInTwoTargets = {"SetTechnique BlendMask_Max",
                                                                "SetTexture Texture1",
                                                                "Begin",
                                                                "Begin",
                                                                "SetTechnique Main",
                                                                "SetTexture Texture1",
                                                                "SetTexture Texture2",
                                                                "SetTexture Texture3",
                                                                "Begin"};

// The second image exists so that using slot 0 for both layers can be told apart from using one
// slot per layer. The expected sequence has no second bind under "BlendMask_Max".
TEST_F(GeneratorDrawTest, FireworksDrawBothLayersWithTheFirstSlot) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  DS_FireworkSimple firework;
  firework.effectLink.Set(kEffect);
  firework.images = {Picture(L"spark.dds", 1, 1, {kRed}), Picture(L"other.dds", 1, 1, {kGreen})};
  firework.sparkCount.Set(10);
  firework.sparkSize.Set(4);
  firework.origin.Value() = D3DXVECTOR3(32, 16, 0);
  DS_ParticlesObj* run = Make(firework);
  EXPECT_EQ(run->NeedsPrepass(), 1) << "blend mode 0 too";
  auto& g = static_cast<DS_FireworkSimple&>(*run->Generator());
  Frame(0.1f);
  ASSERT_EQ(recording.made().size(), 1u);
  const EffectRecord& r = *recording.made()[0];
  EXPECT_EQ(Draws(r, "SetTechnique BlendMask_Max"), kLayersZeroAndOneInTwoTargets);
  EXPECT_EQ(r.textures.at("Texture2"), g.Target()->Current());
  EXPECT_TRUE(r.Balanced());
}

TEST_F(GeneratorDrawTest, LightningDrawsItsCoreAndGlowButNotItsEndGlows) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  DS_LightningGN lightning;
  SetBolt(lightning);
  DS_ParticlesObj* run = Make(lightning);
  Frame(0.1f);
  ASSERT_EQ(recording.made().size(), 1u);
  const EffectRecord& r = *recording.made()[0];
  EXPECT_EQ(Draws(r, "SetTechnique BlendMask_Max"), kLayersZeroAndOneInTwoTargets);
  // Layer 2 holds sprites, yet the shared sequence shows only two draws before "Main", so that
  // layer is filled but not drawn.
  EXPECT_GT(run->Layer(2).count, 0u) << "filled all the same";
  EXPECT_TRUE(r.Balanced());
}

TEST_F(GeneratorDrawTest, ALightningBoltLightsItsPathThroughTheWrittenEffect) {
  StoreGeneratorEffect();
  DS_LightningGN lightning;
  SetBolt(lightning);
  // Per the code's own comments, colourA tints the core and colourB the glow.
  lightning.colourA.Set(0x000000FF);  // red core
  lightning.colourB.Set(0x00FF0000);  // blue glow
  Make(lightning);
  const Pixels pixels = Frame(0.1f);
  // Straight (no jaggedness): the core's red and the glow's blue added to the grey.
  const uint32_t on = pixels.RgbAt(20, 16);
  // RgbAt packs 0xRRGGBB. Full red and full blue at (20, 16) show both the core and the glow added
  // on the bolt's line.
  EXPECT_EQ(on >> 16, 0xFFu);
  EXPECT_EQ(on & 0xFF, 0xFFu);
  // 12 pixels below the bolt lies beyond its glow, so the background shows there unchanged.
  EXPECT_EQ(pixels.RgbAt(20, 28), kBackground & 0xFFFFFF);
}

// "Main" writes the whole picture again, opaque: a square drawn behind a firework and a
// bolt must come back through the picture beneath, whatever the blend mode.
TEST_F(GeneratorDrawTest, WhatLiesBehindFireworksAndLightningShowsInEveryBlendMode) {
  StoreGeneratorEffect();
  // Mode 4 is left out; each of modes 0 to 3 must show the green square at (46, 6).
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "blend mode " << mode);
    DS_FireworkSimple firework;
    firework.effectLink.Set(kEffect);
    firework.images = {Picture(L"spark.dds", 1, 1, {kRed})};
    firework.sparkCount.Set(4);
    firework.sparkSize.Set(4);
    firework.origin.Value() = D3DXVECTOR3(8, 26, 0);
    firework.blendMode.Set(mode);
    DS_LightningGN lightning;
    SetBolt(lightning);
    lightning.blendMode.Set(mode);
    objects.clear();
    // Both generators need a prepass in every mode tried. Their "Main" passes must therefore carry
    // the captured picture back, including the green square.
    EXPECT_EQ(Make(firework)->NeedsPrepass(), 1);
    EXPECT_EQ(Make(lightning)->NeedsPrepass(), 1);
    // The square is the third object in the list. (46, 6) lies inside it; (30, 6) lies outside it
    // and above the bolt.
    objects.emplace_back(Quad(1, {40, 2, 12, 8}, kGreen).CreateRenderObject());
    const Pixels pixels = Frame(0.1f);
    EXPECT_EQ(pixels.RgbAt(46, 6), 0x00FF00u) << "the square behind both";
    EXPECT_EQ(pixels.RgbAt(30, 6), kBackground & 0xFFFFFF);
    // Only the blue channel is checked, since the firework's red sparks may also add colour near
    // the bolt.
    EXPECT_EQ(pixels.RgbAt(20, 16) & 0xFF, 0xFFu) << "the white bolt over it all";
  }
}

// Without jaggedness set, the path animation draws once with "CommonVretexColor" and slot 0's
// picture.
TEST_F(GeneratorDrawTest, TheStraightPathDrawsItsFrameByTheVertexColours) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  DS_PathAnimtion path;
  path.effectLink.Set(kEffect);
  path.images = {Picture(L"red.dds", 1, 1, {kRed})};
  DS_ParticlesObj* run = Make(path);
  Frame(0.1f);
  ASSERT_EQ(recording.made().size(), 1u);
  const EffectRecord& r = *recording.made()[0];
  EXPECT_EQ(Draws(r, "SetTechnique CommonVretexColor"),
            (std::vector<std::string>{"SetTechnique CommonVretexColor", "SetTexture Texture1", "Begin"}));
  // Compared against the run-time generator's slot, because the object draws with the clone's
  // textures.
  EXPECT_EQ(r.textures.at("Texture1"), static_cast<DS_PathAnimtion&>(*run->Generator()).SlotTexture(0));
  EXPECT_TRUE(r.Balanced());
}

// The document's effect is shared: drawn straight, a generator sets its own technique and
// frame instead of drawing with what the generators beneath left: the still animation's
// "Blend_Normal" of its own picture, and the masked generator's target as "Texture1".
TEST_F(GeneratorDrawTest, StraightDrawsShowTheirOwnFrameAfterAnotherGenerator) {
  StoreGeneratorEffect();
  const DS_ImageFileLink red = Picture(L"red.dds", 1, 1, {kRed});
  // Opaque puffs up to 1 s old lie within 100 pixels of the origin, and cover it.
  DS_Smoke smoke;
  smoke.keepId = true;
  smoke.emissionRate.Set(10);
  smoke.originLife.Set(50);
  smoke.size.Set(400);
  smoke.wind.Set(50);
  smoke.origin.Value() = D3DXVECTOR3(32, 16, 0);
  DS_PathAnimtion path;
  path.keepId = true;
  // Two points on y = 16. With moveSpeed 0 the sprite stays on them.
  path.path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(32, 16, 0)), nullptr);
  path.path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(40, 16, 0)), nullptr);
  path.moveSpeed.Set(0);
  path.spriteScale.Set(1600);
  DS_BrownAnimation brownian;
  brownian.spriteCount.Set(1);
  brownian.spriteScale.Set(10000);
  brownian.region.SetCentered(D3DXVECTOR3(32, 16, 0), 8, 8);
  // The three generators are declared outside the loop and changed inside it. still and masked are
  // rebuilt in every iteration, so each case starts with fresh green generators.
  const std::pair<const char*, DS_TexParticleGenerator*> cases[] = {
      {"smoke", &smoke}, {"path", &path}, {"Brownian", &brownian}};
  for (const auto& [name, gen] : cases) {
    SCOPED_TRACE(name);
    gen->effectLink.Set(kEffect);
    gen->images = {red};
    const DS_ImageFileLink green = Picture(L"green.dds", 1, 1, {kGreen});
    DS_StaticAnimation still;
    still.images = {green};
    still.rectangle.SetCentered(D3DXVECTOR3(32, 16, 0), 64, 32);
    MaskedSprites masked;
    masked.effectLink.Set(kEffect);
    masked.images = {green};
    masked.sprites = {{32, 16}};
    masked.side = 64;
    objects.clear();
    Make(*gen);
    Make(still);
    Make(masked);
    const Pixels pixels = Frame(0.1f);
    // Red at the centre means the tested generator drew its own picture with its own technique. It
    // did not reuse the green frame or the target texture the other two left bound on the shared
    // effect.
    EXPECT_EQ(pixels.RgbAt(32, 16), 0xFF0000u);
  }
}

// An air brush of kind B with one particle at (x, y).
template <class B>
B Brush(float x, float y, unsigned size) {
  // brushParticles is replaced, not appended to, so the brush holds exactly this one particle
  // until a test adds more.
  B brush;
  brush.brushSize.Set(size);
  GenParticle particle(D3DXVECTOR3(x, y, 0));
  particle.channels[9] = 0;  // no turn of its own
  brush.brushParticles = {particle};
  return brush;
}

// Each brush links the generator effect and must use either a masked or a joined path into its
// target, then one "CommonTex" compose.
TEST_F(GeneratorDrawTest, AirBrushesMaskOrJoinTheirLayersInTheTarget) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  const std::vector<std::string> masked = {"SetTechnique BlendMask", "SetTexture Texture1", "Begin",
                                           "SetTechnique CommonTex", "SetTexture Texture1", "Begin"};
  const std::vector<std::string> joined = {"SetTechnique JoinMask",  "SetTexture Texture1", "Begin",
                                           "SetTechnique CommonTex", "SetTexture Texture1", "Begin"};
  std::vector<std::string> joinedTwo = joined;
  // Bling joins two layers, so a second bind and draw go right after the first "Begin": JoinMask,
  // Texture1, Begin, Texture1, Begin, CommonTex, Texture1, Begin.
  joinedTwo.insert(joinedTwo.begin() + 3, {"SetTexture Texture1", "Begin"});
  DS_CustomAirBrush custom = Brush<DS_CustomAirBrush>(16, 16, 8);
  DS_TwinklingStars stars = Brush<DS_TwinklingStars>(16, 16, 8);
  DS_Bling bling = Brush<DS_Bling>(16, 16, 8);
  DS_Aurora aurora = Brush<DS_Aurora>(16, 16, 8);
  aurora.height.Set(8);
  const std::pair<DS_AirBrush*, const std::vector<std::string>*> cases[] = {
      {&custom, &masked}, {&stars, &masked}, {&bling, &joinedTwo}, {&aurora, &joined}};
  for (const auto& [brush, expected] : cases) {
    SCOPED_TRACE(expected->front() + ", " + std::to_string(expected->size()) + " calls");
    brush->effectLink.Set(kEffect);
    objects.clear();
    Make(*brush);
    // The document makes the effect once; every brush adds its calls.
    const size_t before = recording.made().empty() ? 0 : recording.made()[0]->calls.size();
    Frame(0.1f);
    ASSERT_EQ(recording.made().size(), 1u);
    EffectRecord r = *recording.made()[0];
    // r is a copy, so erasing here leaves the recorder intact. Dropping earlier brushes' calls
    // stops From from matching a previous brush's first technique.
    r.calls.erase(r.calls.begin(), r.calls.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(Draws(r, expected->front()), *expected);
    EXPECT_TRUE(r.Balanced());
  }
}

// Neither brush links an effect, so both draw straight onto the slide.
TEST_F(GeneratorDrawTest, AirBrushesWithoutAnEffectDrawTheirPicturesStraight) {
  // The brush picture is twice as wide as high, so the custom brush's sprites are too.
  DS_CustomAirBrush custom = Brush<DS_CustomAirBrush>(16, 16, 16);
  custom.brushImage = Picture(L"brush.dds", 2, 1, {kRed, kRed});
  // The custom brush draws brushImage, so this blue picture must never show.
  custom.images = {Picture(L"unused.dds", 1, 1, {kBlue})};
  DS_TwinklingStars stars = Brush<DS_TwinklingStars>(48, 16, 8);
  stars.images = {Picture(L"star.dds", 1, 1, {kGreen})};
  Make(custom);
  Make(stars);
  const Pixels pixels = Frame(0.1f);
  EXPECT_EQ(pixels.RgbAt(16, 16), 0xFF0000u);
  // (10, 18) lies inside the wide red sprite, while (16, 23) below the centre stays background:
  // the sprite is wider than it is high.
  EXPECT_EQ(pixels.RgbAt(10, 18), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(16, 23), kBackground & 0xFFFFFF);
  EXPECT_EQ(pixels.RgbAt(48, 16), 0x00FF00u);
}

// A generator's target pair is screen-sized device memory of the document: made only where
// the effect draws through it, one for each run-time object, and given back with that
// object.
TEST_F(GeneratorDrawTest, AGeneratorHoldsItsOwnTargetOnlyWithAnEffectAndOnlyWhileItRuns) {
  StoreGeneratorEffect();
  // Counted before any run-time object exists, so each later check measures only the copies those
  // objects hold.
  const size_t before = document->TextureCopyCount();
  DS_CustomAirBrush plain = Brush<DS_CustomAirBrush>(16, 16, 8);
  DS_LightningGN lightning;
  // No resource is stored under this link, so the lightning has an effect link but no effect to
  // draw through.
  lightning.effectLink.Set(FileLinkKey{L"missing.fxo", 0});
  for (DS_TexParticleGenerator* generator :
       {static_cast<DS_TexParticleGenerator*>(&plain), static_cast<DS_TexParticleGenerator*>(&lightning)}) {
    Running<DS_TexParticleGenerator> running(*generator);
    // With no effect to draw through, a run-time object gets no target and takes no texture copy
    // from the document.
    EXPECT_EQ(running.gen().Target(), nullptr);
    EXPECT_EQ(document->TextureCopyCount(), before);
  }

  MaskedSprites masked;
  masked.effectLink.Set(kEffect);
  masked.images = {Picture(L"red.dds", 1, 1, {kRed})};
  masked.sprites = {{16, 16}};
  // Two run-time objects of one generator must each get their own target, so the copy count rises
  // by two.
  auto first = std::make_unique<Running<MaskedSprites>>(masked);
  Running<MaskedSprites> second(masked);
  ASSERT_NE(first->gen().Target(), nullptr);
  ASSERT_NE(second.gen().Target(), nullptr);
  EXPECT_NE(first->gen().Target(), second.gen().Target());
  EXPECT_EQ(first->gen().Target()->Width(), 64u) << "screen-sized";
  EXPECT_EQ(document->TextureCopyCount(), before + 2);
  // The first goes; the second still draws through its own target.
  first.reset();
  EXPECT_EQ(document->TextureCopyCount(), before + 1);
  // release moves ownership from second into the fixture's list. The target is then given back
  // when objects is cleared, not when second goes out of scope.
  objects = {DS_SafePtr<QXI_RenderObj>(second.object.release())};
  EXPECT_EQ(Frame(0.1f).RgbAt(16, 16), 0xFF0000u);
  objects.clear();
  EXPECT_EQ(document->TextureCopyCount(), before);
}

// The custom brush writes its sprites once; their opacity still follows the timeline.
TEST_F(GeneratorDrawTest, ACustomBrushFadesWithItsTimeline) {
  // No effect is linked, so the custom brush draws its red picture straight.
  DS_CustomAirBrush custom = Brush<DS_CustomAirBrush>(16, 16, 8);
  custom.brushImage = Picture(L"brush.dds", 1, 1, {kRed});
  // Returns the timeline by reference, so setting timeline.value before each frame drives the
  // brush's opacity.
  CycleTimeline& timeline = UseTimeline(custom.timing, 1, 0.25f);
  Make(custom);
  const struct {
    float value;
    int red;
  } frames[] = {{0.25f, 0x40 + (0xFF - 0x40) / 4}, {1, 0xFF}, {0, 0x40}};
  float time = 0;
  for (const auto& frame : frames) {
    SCOPED_TRACE(testing::Message() << "timeline " << frame.value);
    timeline.value = frame.value;
    // Each frame is given a later time, 0.1, 0.2 and then 0.3 s, so every loop pass renders a new
    // frame.
    const Pixels pixels = Frame(time += 0.1f);
    const uint32_t inside = pixels.RgbAt(16, 16);
    EXPECT_NEAR(static_cast<int>(inside >> 16), frame.red, 2);
    EXPECT_NEAR(static_cast<int>(inside & 0xFF), static_cast<int>(0x40 * (1 - frame.value)), 2);
    EXPECT_EQ(pixels.RgbAt(40, 16), kBackground & 0xFFFFFF);
  }
}

TEST_F(GeneratorDrawTest, EveryParticleOfALargeBrushIsDrawn) {
  DS_TwinklingStars stars = Brush<DS_TwinklingStars>(-100, -100, 6);
  stars.images = {Picture(L"star.dds", 1, 1, {kGreen})};
  // resize copies the first particle, so 19999 sprites sit off screen at (-100, -100). Only the
  // last one, moved to (48, 16), is visible, which shows the whole layer was drawn.
  stars.brushParticles.resize(20000, stars.brushParticles[0]);
  stars.brushParticles.back().position = D3DXVECTOR3(48, 16, 0);
  DS_ParticlesObj* run = Make(stars);
  const Pixels pixels = Frame(0.1f);
  EXPECT_EQ(run->Layer(0).count, 20000u);
  EXPECT_EQ(pixels.RgbAt(48, 16), 0x00FF00u);
}

TEST_F(GeneratorDrawTest, ABlingThroughTheWrittenEffectLaysColourAOverColourB) {
  StoreGeneratorEffect();
  const DS_ImageFileLink red = Picture(L"red.dds", 1, 1, {kRed}),
                         green = Picture(L"green.dds", 1, 1, {kGreen});
  // Also where the player writes colour only: the target keeps the layers' alpha.
  constexpr DWORD kAll = 0xF, kColourOnly = 0x7;
  for (DWORD mask : {kAll, kColourOnly}) {
    SCOPED_TRACE(testing::Message() << "write mask " << mask);
    DS_Bling bling = Brush<DS_Bling>(32, 16, 16);
    bling.effectLink.Set(kEffect);
    bling.images = {red, green};
    // The size and rotation settings keep the sprite covering (32, 16) in both passes, while (8,
    // 16) stays clear of it.
    bling.minimumSize.Set(100);
    bling.rotationSpeed.Set(0);
    bling.colourB.Set(0x00FFFFFF);
    bling.colourA.Set(0x00FFFFFF);
    bling.colourA.transparency.Set(50);
    objects.clear();
    Make(bling);
    // Set before Frame, so the player renders this frame under the chosen write mask.
    device()->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
    const Pixels pixels = Frame(0.1f);
    // Layer 0 red and opaque in the white target, then layer 1 green at half over it.
    const uint32_t inside = pixels.RgbAt(32, 16);
    EXPECT_NEAR(static_cast<int>(inside >> 16), 0x80, 3);
    EXPECT_EQ((inside >> 8) & 0xFF, 0xFFu);
    EXPECT_EQ(inside & 0xFF, 0u);
    EXPECT_EQ(pixels.RgbAt(8, 16), kBackground & 0xFFFFFF);
  }
}

// No effect link and no StoreGeneratorEffect: MaskedSprites falls back to drawing its layer
// straight.
TEST_F(GeneratorDrawTest, WithoutAnEffectTheLayerIsDrawnStraight) {
  MaskedSprites gen;
  gen.images = {Picture(L"red.dds", 1, 1, {kRed})};
  gen.sprites = {{16, 16}};
  gen.colour = 0xFFFFFFFF;
  Make(gen);
  const Pixels pixels = Frame(0.1f);
  EXPECT_EQ(pixels.RgbAt(16, 16), 0xFF0000u);
  EXPECT_EQ(pixels.RgbAt(40, 16), kBackground & 0xFFFFFF);
}

// The still animation draws with "Blend_Normal", taking its picture in "Texture" and its tint in
// "Color".
TEST_F(GeneratorDrawTest, TheStillAnimationBlendsItsFrameInColourAAndTheTimeline) {
  StoreGeneratorEffect();
  RecordingEffects recording;
  DS_StaticAnimation gen;
  gen.images = {Picture(L"red.dds", 1, 1, {kRed})};
  gen.rectangle.SetCentered(D3DXVECTOR3(16, 16, 0), 8, 8);
  gen.colourA.Set(0x00336699);
  gen.colourA.transparency.Set(20);  // alpha 204
  UseTimeline(gen.timing, 0, 0.5f);
  DS_ParticlesObj* run = Make(gen);
  Frame(0.1f);
  ASSERT_EQ(recording.made().size(), 1u);
  const EffectRecord& r = *recording.made()[0];
  EXPECT_EQ(r.technique, "Blend_Normal");
  auto& g = static_cast<DS_StaticAnimation&>(*run->Generator());
  ASSERT_NE(g.SlotTexture(0), nullptr);
  EXPECT_EQ(r.textures.at("Texture"), g.SlotTexture(0));
  const std::vector<float>& colour = r.floats.at("Color");
  ASSERT_EQ(colour.size(), 4u);
  // The assertions expect the low byte of colourA, 0x99, in the first float and 0x33 in the third.
  EXPECT_FLOAT_EQ(colour[0], 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(colour[1], 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(colour[2], 0x33 / 255.0f);
  // The alpha is transparency 20 (204) times the timeline value 0.5: 0.5 * 204 / 255 = 0.4.
  EXPECT_FLOAT_EQ(colour[3], 0.5f * 204 / 255.0f);
  EXPECT_TRUE(r.Balanced());
}

TEST_F(GeneratorDrawTest, TheStillAnimationThroughTheWrittenBlend) {
  StoreGeneratorEffect();
  DS_StaticAnimation gen;
  gen.images = {Picture(L"white.dds", 1, 1, {kWhite})};
  gen.rectangle.SetCentered(D3DXVECTOR3(16, 16, 0), 8, 8);
  gen.colourA.Set(0x000080FF);  // red 255, green 128: the vertex colour and "Color" both tint
  UseTimeline(gen.timing, 0, 0.5f);
  Make(gen);
  // Worked numbers: white tinted twice by (1, 0.5, 0) gives (1, 0.25, 0), drawn at alpha 0.5 over
  // 0x40. Red is 127.5 + 32 ≈ 0xA0, green 31.9 + 32 ≈ 0x40, and blue 0 + 32 = 0x20.
  const Pixels pixels = Frame(0.1f);
  // White x (1, 0.5, 0) twice, alpha 0.5, over grey 0x40.
  const uint32_t inside = pixels.RgbAt(16, 16);
  EXPECT_NEAR(static_cast<int>(inside >> 16), 0xA0, 3);
  EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 0x40, 3);
  EXPECT_NEAR(static_cast<int>(inside & 0xFF), 0x20, 3);
  EXPECT_EQ(pixels.RgbAt(40, 16), kBackground & 0xFFFFFF);
}

// The plant's own effect, a test-side resource of the module.
const FileLinkKey kPlantEffect{L"assetpak.dll", 902};

TEST_F(GeneratorDrawTest, ThePlantHandsItsClockAndWaveToItsEffect) {
  struct Case {
    unsigned speed;
    int timingMode;
    float time, alpha;
  };
  // Frames at 0.1 s and 0.3 s; a timeline value of 0.3 fades only in timing mode 1.
  const Case cases[] = {{0, 0, 0.0f, 1.0f}, {100, 1, 0.6f, 0.3f}, {50, 2, 0.3f, 1.0f}};
  StoreEffect("PlantEffect", kPlantEffect);
  RecordingEffects recording;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", mode " << c.timingMode);
    DS_Plant gen;
    gen.effectLink.Set(kPlantEffect);
    gen.images = {Picture(L"red.dds", 1, 1, {kRed})};
    gen.rectangle.SetCentered(D3DXVECTOR3(16, 16, 0), 8, 8);
    gen.speed.Set(c.speed);
    gen.frequency.Set(20);
    gen.waveMagnitude.Set(250);
    gen.bendMagnitude.Set(100);
    UseTimeline(gen.timing, c.timingMode, 0.3f);
    objects.clear();
    DS_ParticlesObj* run = Make(gen);
    // Two frames are rendered; the recorded parameters are those set by the later one, at 0.3 s.
    Frame(0.1f);
    Frame(0.3f);
    ASSERT_EQ(recording.made().size(), 1u);
    const EffectRecord& r = *recording.made()[0];
    EXPECT_EQ(r.technique, "Main");
    EXPECT_EQ(r.textures.at("Texture"), static_cast<DS_Plant&>(*run->Generator()).SlotTexture(0));
    EXPECT_NEAR(r.floats.at("Time").at(0), c.time, 1e-5f);
    // The setting of 20 is expected as 2.0, 250 as 0.5 and 100 as 0.2 in the effect's floats.
    EXPECT_FLOAT_EQ(r.floats.at("Frequency").at(0), 2.0f);
    EXPECT_FLOAT_EQ(r.floats.at("WMagnitude").at(0), 0.5f);
    EXPECT_FLOAT_EQ(r.floats.at("BMagnitude").at(0), 0.2f);
    EXPECT_EQ(r.floats.at("color"), (std::vector<float>{1, 1, 1, c.alpha}));
    EXPECT_TRUE(r.Balanced());
  }
}

TEST_F(GeneratorDrawTest, ThePlantSwaysThroughItsWrittenEffect) {
  StoreEffect("PlantEffect", kPlantEffect);
  // Four pixels, red red green green, stretched over a 16 x 8 rectangle from x 8 to 24. x 10 falls
  // in the red half and x 22 in the green half.
  const DS_ImageFileLink picture = Picture(L"halves.dds", 4, 1, {kRed, kRed, kGreen, kGreen});
  struct Case {
    unsigned bend;
    int timingMode;
    uint32_t left, right;
  };
  // A bend of half the picture's width moves its right half under the left; clamped, the
  // right stays green. Timing mode 1 at 0.5 shows it half over the grey.
  const Case cases[] = {{0, 0, 0xFF0000, 0x00FF00}, {250, 1, 0x20A020, 0x20A020}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bend " << c.bend);
    DS_Plant gen;
    gen.effectLink.Set(kPlantEffect);
    gen.images = {picture};
    gen.rectangle.SetCentered(D3DXVECTOR3(16, 16, 0), 16, 8);
    gen.bendMagnitude.Set(c.bend);
    UseTimeline(gen.timing, c.timingMode, 0.5f);
    objects.clear();
    Make(gen);
    const Pixels pixels = Frame(0.1f);
    for (const auto& [x, want] : {std::make_pair(10, c.left), std::make_pair(22, c.right)}) {
      const uint32_t got = pixels.RgbAt(x, 16);
      // Each channel is compared separately, so a rounding difference of up to 3 in any one
      // channel passes.
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 3)
            << "x " << x << ", shift " << shift;
    }
    EXPECT_EQ(pixels.RgbAt(40, 16), kBackground & 0xFFFFFF);
  }
}

TEST_F(GeneratorDrawTest, EachLetterIsDrawnWithItsGlyphAtTheLinesScale) {
  struct Case {
    unsigned scale;
    int y, redX, greenX, emptyX;
  };
  // 8 x 8 letters at (4, 4) and (20, 4); halved towards the origin (0, 0) at 50 %.
  const Case cases[] = {{100, 8, 8, 24, 16}, {50, 4, 4, 12, 24}};
  const std::vector<DS_ImageFileLink> glyphs = {Picture(L"r.dds", 8, 8, std::vector<uint32_t>(64, kRed)),
                                                Picture(L"g.dds", 8, 8, std::vector<uint32_t>(64, kGreen))};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    DS_AnimatedFont gen;
    gen.glyphImages = glyphs;
    // Three particles but only two glyph images; the third, at x 36, must draw nothing.
    gen.mainParticles = {GenParticle(D3DXVECTOR3(4, 4, 0)), GenParticle(D3DXVECTOR3(20, 4, 0)),
                         GenParticle(D3DXVECTOR3(36, 4, 0))};
    gen.scale.Set(c.scale);
    objects.clear();
    Make(gen);
    const Pixels pixels = Frame(0.1f);
    EXPECT_EQ(pixels.RgbAt(c.redX, c.y), 0xFF0000u);
    EXPECT_EQ(pixels.RgbAt(c.greenX, c.y), 0x00FF00u);
    EXPECT_EQ(pixels.RgbAt(c.emptyX, 8), kBackground & 0xFFFFFF);
    EXPECT_EQ(pixels.RgbAt(40, 8), kBackground & 0xFFFFFF) << "a third particle without a glyph";
  }
}

TEST_F(GeneratorDrawTest, RaysTakeTheirSlotsTextureAndNoneOutOfRange) {
  // Slot 7 lies beyond the one image. The ray is still drawn, but white and untextured, as the
  // expected 0xFFFFFF at (20, 16) shows.
  for (int slot : {0, 7}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    DS_RadialRays gen;
    gen.images = {Picture(L"red.dds", 1, 1, {kRed})};
    gen.origin.Set(D3DXVECTOR3(8, 16, 0));
    gen.length.Set(30);
    gen.width.Set(6);
    gen.count.Set(1);
    gen.textureSlot.Set(slot);
    objects.clear();
    Make(gen);
    const Pixels pixels = Frame(0.1f);
    // (20, 16) lies along the single ray from (8, 16). (20, 24) lies beyond its width, and (4, 16)
    // behind its origin.
    EXPECT_EQ(pixels.RgbAt(20, 16), slot == 0 ? 0xFF0000u : 0xFFFFFFu);
    EXPECT_EQ(pixels.RgbAt(20, 24), kBackground & 0xFFFFFF);
    EXPECT_EQ(pixels.RgbAt(4, 16), kBackground & 0xFFFFFF);
  }
}

TEST_F(GeneratorDrawTest, BothFlipsTurnTheRectangleOver) {
  struct Case {
    int flipV, mirrorH;
    uint32_t topLeft, topRight, bottomLeft, bottomRight;
  };
  // The 2 x 2 picture reads red, green / blue, white. Flipping vertically and mirroring
  // horizontally together turn it half a turn, so each corner takes the opposite corner's colour.
  const Case cases[] = {{0, 0, kRed, kGreen, kBlue, kWhite}, {1, 1, kWhite, kBlue, kGreen, kRed}};
  const DS_ImageFileLink four = Picture(L"four.dds", 2, 2, {kRed, kGreen, kBlue, kWhite});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flips " << c.flipV << ", " << c.mirrorH);
    Rect rect;
    rect.images = {four};
    rect.flipVertical.Set(c.flipV);
    rect.mirrorHorizontal.Set(c.mirrorH);
    rect.rectangle.SetCentered(D3DXVECTOR3(16, 16, 0), 32, 32);
    objects.clear();
    Make(rect);
    const Pixels pixels = Frame(0.1f);
    // At keeps the alpha byte; forcing it to 0xFF compares only the colour against the opaque
    // constants.
    EXPECT_EQ(pixels.At(8, 8) | 0xFF000000, c.topLeft);
    EXPECT_EQ(pixels.At(24, 8) | 0xFF000000, c.topRight);
    EXPECT_EQ(pixels.At(8, 24) | 0xFF000000, c.bottomLeft);
    EXPECT_EQ(pixels.At(24, 24) | 0xFF000000, c.bottomRight);
  }
}

// A half-covering red sprite through the written effect, then blended normally over the
// grey by the target's alpha of 1/2. Masked into transparent black or joined over
// transparent white, it stays red: what a target was cleared to never shows.
TEST_F(GeneratorDrawTest, ALayerComposedThroughTheWrittenEffect) {
  StoreGeneratorEffect();
  MaskedSprites masked;
  JoinedSprites joined;
  // JoinedSprites derives from MaskedSprites through LayerSprites, so both cases fit one pointer
  // type.
  const struct {
    const char* path;
    MaskedSprites* gen;
  } cases[] = {{"masked", &masked}, {"joined", &joined}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    c.gen->effectLink.Set(kEffect);
    c.gen->images = {Picture(L"red.dds", 1, 1, {kRed})};
    c.gen->sprites = {{16, 16}};
    // Half alpha on the white tint. Worked numbers: red 0.5 * 255 + 0.5 * 0x40 ≈ 0xA0; green and
    // blue 0.5 * 0x40 = 0x20.
    c.gen->colour = 0x80FFFFFF;  // half covered
    objects.clear();
    Make(*c.gen);
    const Pixels pixels = Frame(0.1f);
    const uint32_t inside = pixels.RgbAt(16, 16);
    EXPECT_NEAR(static_cast<int>(inside >> 16), 0xA0, 3);
    EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 0x20, 3);
    EXPECT_NEAR(static_cast<int>(inside & 0xFF), 0x20, 3);
    EXPECT_EQ(pixels.RgbAt(40, 16), kBackground & 0xFFFFFF);
  }
}

// Two half-covering sprites of one colour, half-bright red, joined one over the other:
// together they cover 3/4, and their colour stays half-bright red instead of adding up.
// Blended normally over the grey by that alpha.
TEST_F(GeneratorDrawTest, SpritesOfOneColourJoinedKeepThatColour) {
  StoreGeneratorEffect();
  JoinedSprites joined;
  joined.effectLink.Set(kEffect);
  const DS_ImageFileLink red = Picture(L"red.dds", 1, 1, {kRed});
  joined.images = {red, red};
  joined.sprites = {{16, 16}, {16, 16}};
  // Half-bright red at half alpha for each sprite. Two halves joined cover 1 - 1/4 = 3/4, so red
  // is 0x80 * 3/4 + 0x40 / 4 = 96 + 16 = 112, and green and blue are 0x40 / 4 = 16.
  joined.colour = 0x80808080;
  Make(joined);
  const uint32_t inside = Frame(0.1f).RgbAt(16, 16);
  EXPECT_NEAR(static_cast<int>(inside >> 16), 0x80 * 3 / 4 + 0x40 / 4, 3);
  EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 0x40 / 4, 3);
  EXPECT_NEAR(static_cast<int>(inside & 0xFF), 0x40 / 4, 3);
}

// Two layers drawn through the two targets with the slots' textures: layer 0 into the
// current target, layer 1 into the other.
class TwoTargetSprites : public LayerSprites {
 public:
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override {
    // Layer 0 goes into the current target and layer 1 into the other, with the final argument
    // true.
    DrawTwoTargets(renderer, object, {0}, {1}, true);
  }
  DS_ParticleGenerator* Clone() const override { return new TwoTargetSprites(*this); }
};

// The player never writes the back buffer's alpha: its colour write mask leaves alpha out
// for every target. Layers drawn into a generator's targets are composed by their alpha,
// so the written effect must show them under that mask as without it.
TEST_F(GeneratorDrawTest, LayersComposedThroughTargetsShowWhenThePlayerMasksAlpha) {
  StoreGeneratorEffect();
  constexpr DWORD kColourOnly =
      D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;
  // The background's low byte, used as each grey channel in the expected pixels.
  const uint32_t grey = kBackground & 0xFF;
  for (const DWORD mask : {kColourOnly, kColourOnly | D3DCOLORWRITEENABLE_ALPHA}) {
    SCOPED_TRACE(testing::Message() << "colour write mask " << mask);
    device()->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
    {
      SCOPED_TRACE("two targets, \"BlendMask_Max\" then \"Main\"");
      TwoTargetSprites gen;
      gen.effectLink.Set(kEffect);
      gen.images = {Picture(L"red.dds", 1, 1, {kRed}), Picture(L"blue.dds", 1, 1, {kBlue})};
      gen.sprites = {{16, 16}, {48, 16}};
      objects.clear();
      Make(gen);
      const Pixels pixels = Frame(0.1f);
      // Each layer added over the grey picture.
      EXPECT_EQ(pixels.RgbAt(16, 16), 0xFF0000u | grey << 8 | grey);
      EXPECT_EQ(pixels.RgbAt(48, 16), grey << 16 | grey << 8 | 0xFFu);
      EXPECT_EQ(pixels.RgbAt(32, 16), kBackground & 0xFFFFFF);
      // Read back after the frame: the player's mask must be as it was set, even though the effect
      // wrote alpha while drawing.
      DWORD after = 0;
      device()->GetRenderState(D3DRS_COLORWRITEENABLE, &after);
      EXPECT_EQ(after, mask) << "alpha is written only while the effect draws";
    }
    {
      SCOPED_TRACE("masked, \"BlendMask\" then \"CommonTex\"");
      MaskedSprites gen;
      gen.effectLink.Set(kEffect);
      gen.images = {Picture(L"green.dds", 1, 1, {kGreen})};
      gen.sprites = {{16, 16}};
      objects.clear();
      Make(gen);
      const Pixels pixels = Frame(0.1f);
      // On the masked path the opaque green sprite replaces the grey outright, with or without
      // alpha in the mask.
      EXPECT_EQ(pixels.RgbAt(16, 16), 0x00FF00u);
      EXPECT_EQ(pixels.RgbAt(40, 16), kBackground & 0xFFFFFF);
    }
  }
}

TEST_F(GeneratorDrawTest, EverySpriteOfALargeLayerIsDrawn) {
  MaskedSprites gen;
  gen.images = {Picture(L"green.dds", 1, 1, {kGreen})};
  // All 20000 sprites share one layer, and only the last one lands on screen. Green at (48, 16)
  // shows the draw reached the very end of the layer.
  gen.sprites.assign(20000, D3DXVECTOR2(-100, -100));
  gen.sprites.back() = D3DXVECTOR2(48, 16);
  Make(gen);
  const Pixels pixels = Frame(0.1f);
  EXPECT_EQ(pixels.RgbAt(48, 16), 0x00FF00u);
}

}  // namespace
