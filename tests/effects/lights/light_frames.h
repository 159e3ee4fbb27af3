#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "player/light_fixture.h"
#include "player/slides/slide_container.h"
#include "support/gfx/dds_image.h"

// What the device lacks of the fixed-function stages the lights bend their pictures with
// (bump-environment mapping, generated texture coordinates); empty when it has them all.
inline std::string MissingBumpSupport(IDirect3DDevice9* device) {
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  if (!(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP)) return "bump-environment mapping";
  if (!(caps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN)) return "generated texture coordinates";
  return {};
}

// `Light` on a device that cannot make the capture pair: BeginOffscreen keeps the slide's
// frame on the real target, as the base does when even a pair of the back buffer's size
// fails.
template <class Light>
class WithoutCapturePair final : public Light {
 public:
  void BeginOffscreen() override { this->mode = SceneContext::Current()->ProjectionMode(); }
};

// Reading tests: every class registered.
class LightReadTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

// A derived light on the fixture's back buffer, run frame by frame at 0.05 s steps, with
// the random numbers seeded for each test.
class LightFramesTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    std::srand(17);
  }

  // A width x height picture red on its left half and blue on its right, stored in the
  // document.
  DS_ImageFileLink TwoColours(uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(width * height);
    for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = i % width < width / 2 ? 0xFFFF0000 : 0xFF0000FF;
    StoredResource record(L"two.dds");
    const std::vector<uint8_t> bytes = MakeDdsImage(width, height, pixels);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return document->LoadImageLink(record);
  }

  // `count` frames, the last one read back.
  Pixels Frames(int count, const std::vector<DS_SafePtr<QXI_RenderObj>>& objects = {}) {
    DrawFrames(count - 1, objects);
    light->Advance(NextTime());
    return DrawFrame(objects);
  }
  // `count` frames, none read back (reading allocates).
  void DrawFrames(int count, const std::vector<DS_SafePtr<QXI_RenderObj>>& objects = {}) {
    for (int i = 0; i < count; ++i) {
      light->Advance(NextTime());
      device()->BeginScene();
      DrawSlideFrame(*light, objects);
      device()->EndScene();
    }
  }

  // A device loss and reset as the slide goes through them: the light releases its device
  // objects and, after the reset, only sets its render states again.
  bool LoseAndResetDevice() {
    onDeviceLost = [&] {
      light->ReleaseDeviceObjects();
      document->OnLostDevice();
    };
    onDeviceReset = [&] { light->SetRenderStates(); };
    return ForceLostAndReset();
  }

 private:
  float NextTime() { return 0.05f * static_cast<float>(++frame_); }

  int frame_ = 0;
};
