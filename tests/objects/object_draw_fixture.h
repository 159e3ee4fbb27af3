#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "player/all_classes.h"
#include "player/light_fixture.h"
#include "player/slides/slide_container.h"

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
