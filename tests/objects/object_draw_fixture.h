#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "app/all_classes.h"
#include "player/light_fixture.h"
#include "player/slides/slide_container.h"
#include "support/gfx/dds_image.h"

// The light test's slide over a grey picture of the back buffer's size, so that scene
// pixels are back-buffer pixels, with the scene objects' classes registered. Textures are
// sampled at the nearest texel, so that every pixel is one texel's colour.
class ObjectDrawTest : public LightTest {
 protected:
  static constexpr uint32_t kBackground = 0xFF404040;

  void SetUp() override {
    LightTest::SetUp();
    RegisterAllClasses();
    ShowPicture(StorePicture(64, 32, kBackground));
    device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }
  void TearDown() override {
    objects.clear();
    LightTest::TearDown();
  }

  // A picture stored in the document, row by row.
  DS_ImageFileLink Picture(const wchar_t* name, uint32_t width, uint32_t height,
                           const std::vector<uint32_t>& argb) {
    StoredResource record(name);
    const std::vector<uint8_t> bytes = MakeDdsImage(width, height, argb);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return document->LoadImageLink(record);
  }
  // One slide frame with the objects, after an update of each at `time`.
  void Step(float time) {
    for (const auto& object : objects) object->Update(time);
    device()->BeginScene();
    DrawSlideFrame(*light, objects);
    device()->EndScene();
  }
  Pixels Frame(float time) {
    Step(time);
    return BackBuffer();
  }

  std::vector<DS_SafePtr<QXI_RenderObj>> objects;
};
