#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/document/doc_res_manager.h"
#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/slides/light.h"
#include "player/slides/slide_container.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_library.h"

// A slide's light on the device fixture's 64 x 32 back buffer, with a current document and
// scene context, where a test's run-time objects are drawn frame by frame.
class SlideFixture : public DeviceFixture {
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

  // A stored picture of one colour in the document.
  DS_ImageFileLink StorePicture(const wchar_t* name, uint32_t width, uint32_t height, uint32_t argb) {
    StoredResource record(name);
    const std::vector<uint8_t> bytes =
        MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb));
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return document->LoadImageLink(record);
  }
  // Library effects in the document, each filed under its resource id in "assetpak.dll".
  void StoreLibraryEffects(std::initializer_list<std::pair<const char*, int>> effects) {
    for (const auto& [name, id] : effects) {
      const std::vector<uint8_t> bytes = LibraryEffectBytes(name);
      const FileLinkKey key = DS_HLSLEffectFile(id, L"assetpak.dll").Value();
      StoredResource record(static_cast<uint32_t>(id), key.name);
      record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
      document->GetStoredResources(ResourceKey(key)).push_back(record);
    }
  }
  // The slide shows a picture of one colour over the whole back buffer.
  void ShowBackground(uint32_t argb) {
    light->imageLink = StorePicture(L"background.dds", 64, 32, argb);
    light->SetRenderStates();
    light->RestoreDeviceObjects();
    QuadCorners full;
    full.SetFullScreen();
    light->SetViewRect(full);
    light->Activate(1);
  }
  // One slide frame, the pass counter as the slide computes it; returns what is left of it.
  int DrawFrame() {
    device()->BeginScene();
    const int left = DrawSlideFrame(*light, objects);
    device()->EndScene();
    return left;
  }
  static void ExpectRgbNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((actual >> shift) & 255),
                e = static_cast<int>((expected >> shift) & 255);
      EXPECT_NEAR(a, e, tolerance) << std::hex << actual << " for " << expected;
    }
  }

  std::unique_ptr<DS_DocResManager> document;
  SceneContext context;
  ViewCamera viewCamera;
  std::unique_ptr<DS_2D_Light> light;
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
};
