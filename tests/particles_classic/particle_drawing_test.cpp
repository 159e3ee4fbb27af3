#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "particles_classic/system/particle_system_mech.h"
#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/slides/light.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/recording_effect.h"
#include "support/scratch_folder.h"
#include "system_fixtures.h"

namespace {

using system_fixtures::TestSystem;

const FileLinkKey kParticleEffect{L"particle.fxo", 0};

// A slide's light on the fixture's 64 x 32 back buffer showing a picture of one colour,
// with a document holding a white particle image and, when asked, the particle effect and
// the glow's blur effect.
class ParticleDrawTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    document = std::make_unique<DS_DocResManager>();
    DS_DocResManager::MakeCurrent(document.get());
    context.SetCamera(&viewCamera);
    SceneContext::MakeCurrent(&context);
    light = std::make_unique<DS_2D_Light>();
  }
  void TearDown() override {
    objects.clear();
    light.reset();
    SceneContext::MakeCurrent(nullptr);
    document.reset();
    DeviceFixture::TearDown();
  }

  DS_ImageFileLink StorePicture(const wchar_t* name, uint32_t width, uint32_t height, uint32_t argb) {
    StoredResource record(name);
    const std::vector<uint8_t> bytes =
        MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb));
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return document->LoadImageLink(record);
  }
  void ShowBackground(uint32_t argb) {
    light->imageLink = StorePicture(L"background.dds", 64, 32, argb);
    light->SetRenderStates();
    light->RestoreDeviceObjects();
    QuadCorners full;
    full.SetFullScreen();
    light->SetViewRect(full);
    light->Activate(1);
  }
  // Particle images are files or module resources: a white 8 x 8 file.
  DS_ImageFileLink ParticleImage() {
    const std::wstring path = scratch.path() + L"particle.dds";
    const std::vector<uint8_t> bytes = MakeDdsImage(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    return DS_ImageFileLink(path);
  }
  void StoreEffect(const FileLinkKey& key, const std::vector<uint8_t>& bytes) {
    StoredResource record(key.name);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetStoredResources(ResourceKey(key)).push_back(record);
  }
  void StoreEffects(bool blur) {
    const std::vector<uint8_t> bytes = LibraryEffectBytes("ParticleEffect");
    StoreEffect(kParticleEffect, bytes);
    if (blur) {
      const FileLinkKey aux = AuxEffectLink().Value();
      StoredResource record(202, aux.name);
      record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
      document->GetStoredResources(ResourceKey(aux)).push_back(record);
    }
  }

  // A system of one red particle of size 16 in the middle of the scene, made run-time.
  QXI_ParticleSystemMech* MakeSystem(int blendMode, int glowMode, bool withImage = true) {
    TestSystem system;
    if (withImage) system.params.images.Set(DS_NamedFileLinkData({ParticleImage()}));
    system.params.effect.Set(kParticleEffect);
    system.params.size.Set(16);
    system.params.blendMode.Set(blendMode);
    system.params.glowMode.Set(glowMode);
    system.emit = [done = false](ParticleList& batch, float) mutable {
      if (done) return;
      done = true;
      AppendNewParticle(batch, D3DXVECTOR3(32, 16, 0))->color = 0x000000FF;
    };
    auto* mech = static_cast<QXI_ParticleSystemMech*>(system.CreateRenderObject());
    objects.emplace_back(mech);
    mech->Update(0);
    return mech;
  }

  // One slide frame, the pass counter as the slide computes it; returns what is left of it.
  int DrawFrame() {
    int counter = 0;
    for (const auto& object : objects) counter += object->NeedsPrepass();
    IDirect3DDevice9* d = device();
    d->BeginScene();
    if (counter > 0) light->BeginOffscreen();
    light->ClearAndDrawQuad();
    light->ComposeTargets(objects, counter);
    light->Render();
    d->EndScene();
    return counter;
  }

  static void ExpectRgbNear(uint32_t actual, uint32_t expected) {
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((actual >> shift) & 255),
                e = static_cast<int>((expected >> shift) & 255);
      EXPECT_NEAR(a, e, 2) << std::hex << actual << " for " << expected;
    }
  }

  ScratchFolder scratch{L"particles"};
  std::unique_ptr<DS_DocResManager> document;
  SceneContext context;
  ViewCamera viewCamera;
  std::unique_ptr<DS_2D_Light> light;
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
};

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

TEST_F(ParticleDrawTest, GlowWithoutItsBlurEffectLeavesTheParticles) {
  StoreEffects(false);
  ShowBackground(0xFF000000);
  MakeSystem(0, 1);
  DrawFrame();
  ExpectRgbNear(BackBuffer().RgbAt(32, 16), 0xFF0000);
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

TEST_F(ParticleDrawTest, FillBufferGrowsOnlyWhenTooSmall) {
  ShowBackground(0xFF000000);
  StoreEffects(false);
  QXI_ParticleSystemMech* mech = MakeSystem(0, 0);
  mech->ResizeBuffers(2);
  const TextureSet set;
  const ParticleSystemParams& params = static_cast<TestSystem*>(mech->Controller())->params;
  struct Step {
    uint32_t quads;
    UINT capacity;  // triangles
  };
  const Step steps[] = {{10, 20}, {11, 22}, {5, 22}, {0, 22}};
  for (const Step& s : steps) {
    mech->FillBuffer(1, s.quads, set, params);
    EXPECT_EQ(mech->QuadCount(1), s.quads);
    EXPECT_EQ(mech->Buffer(1).IndexCapacity(), s.capacity) << s.quads;
  }
  // A new buffer asked for no quads makes nothing.
  mech->ResizeBuffers(3);
  mech->FillBuffer(2, 0, set, params);
  EXPECT_EQ(mech->Buffer(2).VertexBuffer(), nullptr);
  EXPECT_EQ(mech->QuadCount(2), 0u);
  // Past the buffers nothing happens.
  mech->FillBuffer(7, 3, set, params);
  EXPECT_EQ(mech->QuadCount(7), 0u);
}

}  // namespace
