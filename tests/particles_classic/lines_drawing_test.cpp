#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "particles_classic/lines/growing_lines.h"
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

namespace {

const FileLinkKey kParticleEffect{L"particle.fxo", 0};

// A ribbon of width 10 across the fixture's 64 x 32 back buffer at y = 16, from x = 8 to
// 56, over a slide's picture of one colour, drawn with the written particle effect.
class LineDrawTest : public DeviceFixture {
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

  void ShowBackground(uint32_t argb) {
    StoredResource record(L"background.dds");
    const std::vector<uint8_t> bytes = MakeDdsImage(64, 32, std::vector<uint32_t>(64 * 32, argb));
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    light->imageLink = document->LoadImageLink(record);
    light->SetRenderStates();
    light->RestoreDeviceObjects();
    QuadCorners full;
    full.SetFullScreen();
    light->SetViewRect(full);
    light->Activate(1);
  }
  DS_ImageFileLink RibbonImage() {
    const std::wstring path = scratch.path() + L"ribbon.dds";
    const std::vector<uint8_t> bytes = MakeDdsImage(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file) {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    return DS_ImageFileLink(path);
  }
  void StoreEffect() {
    const std::vector<uint8_t> bytes = LibraryEffectBytes("ParticleEffect");
    StoredResource record(kParticleEffect.name);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document->GetStoredResources(ResourceKey(kParticleEffect)).push_back(record);
  }

  QXI_ParticleSystemMech* MakeLine(uint32_t colorref, int technique) {
    QXI_GrovingLine line;
    line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(8, 16, 0)));
    line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(56, 16, 0)));
    line.width.Set(10);
    line.lineParams.images.Set(DS_NamedFileLinkData({RibbonImage()}));
    line.lineParams.effect.Set(kParticleEffect);
    line.lineParams.colours.colours.Value() = {colorref};
    line.lineParams.blendMode.Set(technique);
    auto* mech = static_cast<QXI_ParticleSystemMech*>(line.CreateRenderObject());
    objects.emplace_back(mech);
    mech->Update(0);
    return mech;
  }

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

  ScratchFolder scratch{L"lines"};
  std::unique_ptr<DS_DocResManager> document;
  SceneContext context;
  ViewCamera viewCamera;
  std::unique_ptr<DS_2D_Light> light;
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
};

// Normal blending shows the ribbon's colour between its edges at 11 and 21; multiply shows
// the background times the ribbon there and the background unchanged elsewhere.
TEST_F(LineDrawTest, RibbonEdgesAndMultiply) {
  struct Case {
    const char* what;
    int technique;
    uint32_t background, inside;
  };
  const Case cases[] = {
      {"normal", 0, 0xFF000080, 0x00FF00},
      {"multiply", 1, 0xFF808080, 0x008000},
  };
  StoreEffect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects.clear();
    ShowBackground(c.background);
    QXI_ParticleSystemMech* mech = MakeLine(0x0000FF00, c.technique);
    EXPECT_GE(mech->QuadCount(0), 100u);
    EXPECT_EQ(DrawFrame(), 0);
    const Pixels pixels = BackBuffer();
    for (int y : {12, 16, 20}) ExpectRgbNear(pixels.RgbAt(32, y), c.inside);
    for (int y : {9, 22}) ExpectRgbNear(pixels.RgbAt(32, y), c.background & 0xFFFFFF);
    ExpectRgbNear(pixels.RgbAt(2, 16), c.background & 0xFFFFFF);
  }
}

TEST_F(LineDrawTest, MultiplyGoesThroughTheSurface) {
  std::vector<std::shared_ptr<EffectRecord>> records;
  {
    RecordingEffects recording;
    ShowBackground(0xFF808080);
    StoreEffect();
    QXI_ParticleSystemMech* mech = MakeLine(0x000000FF, 1);
    EXPECT_EQ(mech->NeedsPrepass(), 1);
    EXPECT_EQ(DrawFrame(), 0);  // the capture it asked for was taken
    records = recording.made();
    objects.clear();
    light.reset();
    document.reset();
  }
  // The ribbon's effect is the one that composes.
  const auto ribbon =
      std::find_if(records.begin(), records.end(), [](const std::shared_ptr<EffectRecord>& r) {
        return std::count(r->calls.begin(), r->calls.end(), "SetTechnique BlendNormal") > 0;
      });
  ASSERT_NE(ribbon, records.end());
  const EffectRecord& record = **ribbon;
  const std::vector<std::string>& calls = record.calls;
  const auto at = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  // The ribbon is drawn normally (into the surface) before the composing technique, whose
  // background is set first.
  EXPECT_LT(at("SetTechnique BlendNormal"), at("SetTexture Background"));
  EXPECT_LT(at("SetTexture Background"), at("SetTechnique BlendMultiplay"));
  EXPECT_LT(at("SetTechnique BlendMultiplay"), static_cast<std::ptrdiff_t>(calls.size()));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetTechnique BlendMultiplay"), 1);
  EXPECT_TRUE(record.Balanced());
  EXPECT_EQ(record.references, 0);
}

}  // namespace
