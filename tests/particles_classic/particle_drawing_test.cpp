#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "particle_draw_fixture.h"
#include "support/gfx/lock_recorder.h"

namespace {

using particle_draw::kParticleEffect;
using particle_draw::ParticleDrawTest;
using system_fixtures::TestSystem;

TEST_F(ParticleDrawTest, WrittenEffectsDrawTheParticles) {
  struct Case {
    const char* what;
    int blendMode;
    uint32_t background;
    uint32_t inside;
  };
  const Case cases[] = {
      {"normal blending shows the particle's colour", 0, 0xFF000080, 0xFF0000},
      {"additive blending adds it to the background", 1, 0xFF000080, 0xFF0080},
      {"a mode past the techniques reads as additive", 7, 0xFF000080, 0xFF0080},
  };
  StoreEffects(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects.clear();
    ShowBackground(c.background);
    QXI_ParticleSystemMech* mech = MakeSystem(c.blendMode, 0);
    EXPECT_EQ(mech->QuadCount(0), 1u);
    DrawFrame();
    const Pixels pixels = BackBuffer();
    ExpectRgbNear(pixels.RgbAt(32, 16), c.inside);
    ExpectRgbNear(pixels.RgbAt(2, 2), c.background & 0xFFFFFF);
    ExpectRgbNear(pixels.RgbAt(44, 16), c.background & 0xFFFFFF);
  }
}

TEST_F(ParticleDrawTest, WithoutImagesOrEffectNothingIsDrawn) {
  ShowBackground(0xFF000080);
  // No effect stored: the system still runs, but draws nothing.
  MakeSystem(0, 0);
  DrawFrame();
  EXPECT_TRUE(BackBuffer().AllRgb(0x000080));

  objects.clear();
  StoreEffects(false);
  QXI_ParticleSystemMech* mech = MakeSystem(0, 0, false);
  EXPECT_EQ(mech->QuadCount(0), 0u);
  DrawFrame();
  EXPECT_TRUE(BackBuffer().AllRgb(0x000080));
}

// An image link whose file is missing gives no texture set: the system draws nothing
// rather than black squares.
TEST_F(ParticleDrawTest, AMissingImageDrawsNothing) {
  StoreEffects(false);
  ShowBackground(0xFF000080);
  TestSystem system;
  system.params.images.Set(DS_NamedFileLinkData({DS_ImageFileLink(scratch.path() + L"missing.dds")}));
  system.params.effect.Set(kParticleEffect);
  system.params.size.Set(16);
  system.emit = [](ParticleList& batch, float) { AppendNewParticle(batch, D3DXVECTOR3(32, 16, 0)); };
  auto* mech = static_cast<QXI_ParticleSystemMech*>(system.CreateRenderObject());
  objects.emplace_back(mech);
  mech->Update(0);
  EXPECT_TRUE(static_cast<TestSystem*>(mech->Controller())->params.textureSets.empty());
  DrawFrame();
  EXPECT_TRUE(BackBuffer().AllRgb(0x000080));
}

// An image is loaded stretched to its texture only when the block asks for it: otherwise
// the texture is larger and the set's scales say how much of it the image covers.
TEST_F(ParticleDrawTest, TheFilterChoiceShowsInTheScales) {
  struct Case {
    const wchar_t* name;
    bool stretched;
    float uScale, vScale;
  };
  const Case cases[] = {{L"kept.dds", false, 6.0f / 8, 10.0f / 16}, {L"stretched.dds", true, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stretched);
    ParticleSystemParams params;
    params.images.Set(DS_NamedFileLinkData({ParticleImage(c.name, 6, 10)}));
    if (c.stretched) params.flags |= ParticleSystemParams::kStretchImages;
    params.LoadTextures();
    ASSERT_EQ(params.textureSets.size(), 1u);
    const TextureSet& set = params.textureSets.front();
    EXPECT_EQ(set.imageWidth, 6);
    EXPECT_EQ(set.imageHeight, 10);
    EXPECT_FLOAT_EQ(set.uScale, c.uScale);
    EXPECT_FLOAT_EQ(set.vScale, c.vScale);
  }
}

TEST_F(ParticleDrawTest, GlowWithoutItsBlurEffectLeavesTheParticles) {
  StoreEffects(false);
  ShowBackground(0xFF000000);
  MakeSystem(0, 1);
  DrawFrame();
  ExpectRgbNear(BackBuffer().RgbAt(32, 16), 0xFF0000);
}

// The player never writes alpha, so the glow must come from the captured colours: a yellow
// halo (the default glow colour) on every side of the particle.
TEST_F(ParticleDrawTest, GlowSurroundsTheParticlesWhenAlphaIsNeverWritten) {
  StoreEffects(true);
  ShowBackground(0xFF000000);
  device()->SetRenderState(D3DRS_COLORWRITEENABLE,
                           D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
  MakeSystem(0, 1);
  DrawFrame();
  const Pixels pixels = BackBuffer();
  ExpectRgbNear(pixels.RgbAt(31, 16), 0xFF0000);
  ExpectRgbNear(pixels.RgbAt(2, 2), 0x000000);
  // Two pixels out from each side of the particle, which covers x 23 to 38 and y 9 to 24.
  for (const auto& [x, y] : {std::pair{21, 16}, {40, 16}, {31, 7}, {31, 26}}) {
    const uint32_t rgb = pixels.RgbAt(x, y);
    EXPECT_GT((rgb >> 8) & 255, 8u) << x << ", " << y;
    EXPECT_EQ(rgb & 255, 0u) << x << ", " << y;
  }
}

TEST_F(ParticleDrawTest, GlowOfASystemMadeBeforeTheLayoutGetsItsTargetsWhenDrawn) {
  RecordingEffects recording;
  StoreEffects(true);
  QXI_ParticleSystemMech* mech = MakeSystem(0, 1);  // no picture size yet
  const QXI_BlurSurface& surface = static_cast<TestSystem*>(mech->Controller())->params.glowSurface;
  EXPECT_EQ(surface.TextureA(), nullptr);
  ShowBackground(0xFF000000);
  DrawFrame();
  EXPECT_NE(surface.TextureA(), nullptr);
  ASSERT_EQ(recording.made().size(), 2u);
  const auto& blurCalls = recording.made()[1]->calls;
  EXPECT_EQ(std::count(blurCalls.begin(), blurCalls.end(), "SetTechnique GaussianBlurVFirst"), 1);
}

TEST_F(ParticleDrawTest, RecordedEffectCalls) {
  struct Case {
    int glowMode;
    const char* composeTechnique;  // null: no glow
    bool background;
    int blurPasses;
    int blurRounds;  // extra blur rounds drawn
  };
  // A huge stored count of blur passes is bounded rather than stalling the frame.
  const Case cases[] = {{0, nullptr, false, 2, 0},
                        {1, "DrawGlowNormal", false, 2, 2},
                        {2, "DrawGlowScreen", true, 2, 2},
                        {1, "DrawGlowNormal", false, 2000000000, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "glow mode " << c.glowMode);
    std::vector<std::shared_ptr<EffectRecord>> records;
    {
      RecordingEffects recording;
      document = std::make_unique<DS_DocResManager>();
      DS_DocResManager::MakeCurrent(document.get());
      ShowBackground(0xFF000000);
      StoreEffects(true);
      QXI_ParticleSystemMech* mech = MakeSystem(0, c.glowMode);
      static_cast<TestSystem*>(mech->Controller())->params.glowBlurPasses.Set(c.blurPasses);
      EXPECT_EQ(mech->NeedsPrepass(), c.glowMode == 2 ? 1 : 0);
      EXPECT_EQ(DrawFrame(), 0);  // the capture announced was taken
      mech->SetEnabled(false);
      EXPECT_EQ(mech->NeedsPrepass(), 0);
      records = recording.made();
      objects.clear();
      light.reset();
      document.reset();
      light = std::make_unique<DS_2D_Light>();
    }
    ASSERT_EQ(records.size(), 2u);
    const EffectRecord& particle = *records[0];
    const EffectRecord& blur = *records[1];
    const auto has = [](const EffectRecord& r, const std::string& call) {
      return std::count(r.calls.begin(), r.calls.end(), call);
    };
    EXPECT_GE(has(particle, "SetTexture Texture0"), 1);
    EXPECT_GE(has(particle, "SetTechnique BlendNormal"), 1);
    EXPECT_EQ(has(particle, "SetTexture Background"), c.background ? 1 : 0);
    if (c.composeTechnique) {
      EXPECT_EQ(has(particle, std::string("SetTechnique ") + c.composeTechnique), 1);
      EXPECT_EQ(particle.floats.at("GlowColor"), std::vector<float>({1, 1, 0}));
      EXPECT_EQ(particle.floats.at("GlowBrightness"), std::vector<float>({2}));
      // The capture draws the particles once more, normally.
      EXPECT_EQ(has(particle, "SetTechnique BlendNormal"), 2);
      EXPECT_EQ(has(blur, "SetTechnique GaussianBlurVFirst"), 1);
      EXPECT_EQ(has(blur, "SetTechnique GaussianBlurV"), c.blurRounds);
    } else {
      EXPECT_EQ(particle.floats.count("GlowColor"), 0u);
      EXPECT_EQ(has(blur, "Begin"), 0);
    }
    EXPECT_TRUE(particle.Balanced());
    EXPECT_TRUE(blur.Balanced());
    EXPECT_EQ(particle.references, 0);
    EXPECT_EQ(blur.references, 0);
  }
}

TEST_F(ParticleDrawTest, AGlowThatCannotDrawErasesNothingDrawnBeforeIt) {
  // The glow-mode-2 system takes its capture pass but has no blur effect: the plain
  // system's particle, drawn before it, is still there.
  StoreEffects(false);
  ShowBackground(0xFF000000);
  MakeSystem(0, 2, true, D3DXVECTOR3(48, 16, 0));
  MakeSystem(0, 0, true, D3DXVECTOR3(16, 16, 0));  // later in the slide: drawn first
  EXPECT_EQ(DrawFrame(), 0);
  const Pixels pixels = BackBuffer();
  ExpectRgbNear(pixels.RgbAt(16, 16), 0xFF0000);
  ExpectRgbNear(pixels.RgbAt(48, 16), 0xFF0000);
  ExpectRgbNear(pixels.RgbAt(32, 4), 0x000000);
}

// A renderer whose target texture is no background to compose with.
class NoBackgroundLight : public DS_2D_Light {
 public:
  bool ProvidesBackground() const override { return false; }
};

TEST_F(ParticleDrawTest, GlowModesAboveOneComposeWithTheBackgroundTheRendererProvides) {
  struct Case {
    int glowMode;
    bool provided;
    const char* technique;
    int passes;
  };
  const Case cases[] = {{2, true, "DrawGlowScreen", 1},
                        {5, true, "DrawGlowScreen", 1},  // counts as 2
                        {2, false, "DrawGlowNormal", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "glow mode " << c.glowMode << (c.provided ? "" : ", no background"));
    std::vector<std::shared_ptr<EffectRecord>> records;
    {
      RecordingEffects recording;
      document = std::make_unique<DS_DocResManager>();
      DS_DocResManager::MakeCurrent(document.get());
      light.reset(c.provided ? new DS_2D_Light : new NoBackgroundLight);
      ShowBackground(0xFF000000);
      StoreEffects(true);
      QXI_ParticleSystemMech* mech = MakeSystem(0, c.glowMode);
      EXPECT_EQ(mech->NeedsPrepass(), c.passes);
      EXPECT_EQ(DrawFrame(), 0);
      records = recording.made();
      objects.clear();
      light.reset();
      document.reset();
      light = std::make_unique<DS_2D_Light>();
    }
    const std::vector<std::string>& calls = records.at(0)->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("SetTechnique ") + c.technique), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetTexture Background"), c.provided ? 1 : 0);
  }
}

// A frame writes its quads whole (corners, colours and texture coordinates) in one lock
// over the quads it draws, which discards the buffer's old contents rather than wait for
// the device to finish drawing them.
TEST_F(ParticleDrawTest, AFrameLocksItsBufferOnceOverItsQuads) {
  ShowBackground(0xFF000080);
  StoreEffects(false);
  QXI_ParticleSystemMech* mech = MakeSystem(0, 0);
  DrawFrame();
  for (float time : {0.05f, 0.1f}) {
    LockRecorder locks(device());
    mech->Update(time);
    DrawFrame();
    const std::vector<LockRecorder::Lock> written = locks.LocksOf(mech->Buffer(0).VertexBuffer());
    ASSERT_EQ(written.size(), 1u) << time;
    EXPECT_EQ(written[0].offset, 0u);
    EXPECT_EQ(written[0].size, 4 * sizeof(DX_V::PCT) * mech->QuadCount(0));
    EXPECT_EQ(mech->QuadCount(0), 1u);
    EXPECT_TRUE(locks.EachBufferAtMostOnce());
    EXPECT_TRUE(locks.NoneWaits());
  }
  ExpectRgbNear(BackBuffer().RgbAt(32, 16), 0xFF0000);
}

TEST_F(ParticleDrawTest, FillBufferGrowsOnlyWhenTooSmall) {
  ShowBackground(0xFF000000);
  StoreEffects(false);
  QXI_ParticleSystemMech* mech = MakeSystem(0, 0);
  mech->ResizeBuffers(2);
  struct Step {
    uint32_t quads;
    UINT capacity;  // triangles
  };
  const Step steps[] = {{10, 20}, {11, 40}, {5, 40}, {0, 40}};
  for (const Step& s : steps) {
    mech->FillBuffer(1, s.quads);
    EXPECT_EQ(mech->QuadCount(1), s.quads);
    EXPECT_EQ(mech->Buffer(1).IndexCapacity(), s.capacity) << s.quads;
  }
  // A new buffer asked for no quads makes nothing.
  mech->ResizeBuffers(3);
  mech->FillBuffer(2, 0);
  EXPECT_EQ(mech->Buffer(2).VertexBuffer(), nullptr);
  EXPECT_EQ(mech->QuadCount(2), 0u);
  // Past the buffers nothing happens.
  mech->FillBuffer(7, 3);
  EXPECT_EQ(mech->QuadCount(7), 0u);
}

}  // namespace
