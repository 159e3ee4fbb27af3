/*
 * Tests TextureSet in two groups. Frame stepping on per-frame delays runs without a device. With a
 * device, the tests cover premultiplied alpha, the sharing of a loaded image's textures, and the
 * UV scales that map the image inside a larger texture. The device tests build managed textures
 * through Texture and read them back with ReadTexture or Level0Bytes.
 */
#include "player/textures/texture_set.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <vector>

#include "player/textures/texture_helpers.h"
#include "support/gfx/device_fixture.h"

namespace {

// Frame stepping needs no device.

TEST(TextureSetTest, StepsOneFrameOnceItsDelayHasPassed) {
  TextureSet set;
  set.delays = {0.5f, 1.0f, 0.25f};
  struct Step {
    const char* what;
    bool forward;
    float t;
    uint32_t index;
    float start;
  };
  // With delays 0.5, 1.0 and 0.25, a step moves only once time minus the frame start exceeds the
  // current frame's delay, and it moves one frame at most: at 9.0 the elapsed 8.4 still only takes
  // frame 1 to 2. Backward at 9.9 compares 0.6 with frame 0's 0.5 and wraps to 2. The last row
  // goes back in time, which resets the start to 3.0 and keeps the index.
  const Step steps[] = {
      {"delay not yet passed", true, 0.2f, 0, 0.0f},
      {"exactly the delay is not past it", true, 0.5f, 0, 0.0f},
      {"past it: next frame", true, 0.6f, 1, 0.6f},
      {"long past: still one frame only", true, 9.0f, 2, 9.0f},
      {"wraps to the first frame", true, 9.3f, 0, 9.3f},
      {"backward wraps to the last frame", false, 9.9f, 2, 9.9f},
      {"backward one frame", false, 10.2f, 1, 10.2f},
      {"an earlier time restarts the frame's clock", true, 3.0f, 1, 3.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.forward)
      set.StepForward(s.t);
    else
      set.StepBackward(s.t);
    EXPECT_EQ(set.frame.index, s.index);
    EXPECT_EQ(set.frame.start, s.start);
  }
  set.Rewind();
  EXPECT_EQ(set.frame.index, 0u);
  EXPECT_EQ(set.frame.start, 0.0f);
}

TEST(TextureSetTest, WithoutDelaysTheFrameStays) {
  TextureSet set;
  set.StepForward(5.0f);
  set.StepBackward(10.0f);
  EXPECT_EQ(set.frame.index, 0u);
}

TEST(TextureSetTest, AnEmptySetIsValid) {
  TextureSet set;
  EXPECT_EQ(set.imageWidth, 0);
  EXPECT_EQ(set.textureWidth, 0);
  EXPECT_EQ(set.uScale, 1.0f);
  EXPECT_EQ(set.vScale, 1.0f);
  EXPECT_EQ(set.CurrentTexture(), nullptr);
  // There are two delays but no textures, so stepping still moves to frame 1 and CurrentTexture
  // must return null rather than index past the empty list.
  set.delays = {0.1f, 0.1f};
  set.StepForward(1.0f);
  EXPECT_EQ(set.CurrentTexture(), nullptr);  // frame 1 of no textures
  set.UpdateScales();
  set.PremultiplyAlphaOnce();
  EXPECT_EQ(set.uScale, 1.0f);
}

class TextureSetDeviceTest : public DeviceFixture {
 protected:
  ComRef<IDirect3DTexture9> Texture(UINT width, UINT height, D3DFORMAT format,
                                    const std::vector<uint32_t>& argb = {}) {
    ComRef<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXCreateTexture(device(), width, height, 1, 0, format, D3DPOOL_MANAGED, texture.Receive()),
              D3D_OK);
    // Without pixel data the texture keeps whatever D3DX put in it; callers that pass values pass
    // width times height of them.
    if (!texture || argb.empty()) return texture;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            argb[y * width + x];
    texture->UnlockRect(0);
    return texture;
  }

  // Copies the first count bytes of level 0, or returns an empty vector if the lock fails; count
  // must not exceed the level's size.
  std::vector<uint8_t> Level0Bytes(IDirect3DTexture9* texture, size_t count) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return {};
    const auto* first = static_cast<const uint8_t*>(locked.pBits);
    std::vector<uint8_t> bytes(first, first + count);
    texture->UnlockRect(0);
    return bytes;
  }
};

TEST_F(TextureSetDeviceTest, PremultipliesAlphaOfA8R8G8B8AndLeavesDxt1) {
  ComRef<IDirect3DTexture9> argb = Texture(2, 1, D3DFMT_A8R8G8B8, {0x80FF8040, 0xFFFFFFFF});
  ASSERT_EQ(PremultiplyTextureAlpha(argb.Get()), D3D_OK);
  const Pixels pixels = ReadTexture(device(), argb.Get());
  ASSERT_EQ(pixels.values.size(), 2u);
  // Alpha 0x80 is 128, so red 255 x 128 / 256 = 127 (0x7F), green 0x80 gives 0x40 and blue 0x40
  // gives 0x20; alpha itself stays.
  EXPECT_EQ(pixels.At(0, 0), 0x807F4020u);  // each channel x alpha / 256
  EXPECT_EQ(pixels.At(1, 0), 0xFFFEFEFEu);

  ComRef<IDirect3DTexture9> dxt1 = Texture(4, 4, D3DFMT_DXT1);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(dxt1->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0xE4, 0x1B, 0xE4};
  std::copy(block, block + 8, static_cast<uint8_t*>(locked.pBits));
  dxt1->UnlockRect(0);
  EXPECT_EQ(PremultiplyTextureAlpha(dxt1.Get()), D3D_OK);
  // DXT1 is reported as done, but its block is left unchanged byte for byte.
  EXPECT_EQ(Level0Bytes(dxt1.Get(), 8), std::vector<uint8_t>(block, block + 8));

  for (D3DFORMAT other : {D3DFMT_X8R8G8B8, D3DFMT_A8}) {
    ComRef<IDirect3DTexture9> texture = Texture(2, 2, other);
    EXPECT_TRUE(FAILED(PremultiplyTextureAlpha(texture.Get()))) << other;
  }
  EXPECT_TRUE(FAILED(PremultiplyTextureAlpha(nullptr)));
}

TEST_F(TextureSetDeviceTest, ATextureSharedByTwoSetsIsPremultipliedOnce) {
  LoadedImage image;
  image.textures.push_back(Texture(2, 1, D3DFMT_A8R8G8B8, {0x80FF8040, 0x40404040}));
  image.textures.push_back(Texture(4, 4, D3DFMT_DXT1));
  image.textures.push_back(Texture(2, 2, D3DFMT_X8R8G8B8));
  TextureSet first(image);
  TextureSet second(image);

  // Three calls run over two sets that share the same textures. A second pass would turn
  // 0x807F4020 into 0x803F2010, so the pixels below show the work happened once.
  first.PremultiplyAlphaOnce();
  second.PremultiplyAlphaOnce();
  first.PremultiplyAlphaOnce();

  const Pixels pixels = ReadTexture(device(), image.textures[0].Get());
  ASSERT_EQ(pixels.values.size(), 2u);
  EXPECT_EQ(pixels.At(0, 0), 0x807F4020u);
  EXPECT_EQ(pixels.At(1, 0), 0x40101010u);

  // DXT1 counts as done; a format that cannot be premultiplied stays unmarked.
  const GUID mark = {0xFC4E11FD, 0x5193, 0x4726, {0xBE, 0x4E, 0xFC, 0x16, 0x6E, 0x3E, 0x43, 0x5C}};
  uint16_t value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(image.textures[1]->GetPrivateData(mark, &value, &size), D3D_OK);
  EXPECT_EQ(value, 1);
  // GetPrivateData overwrites size with the stored size, so size is reset before the next query.
  size = sizeof value;
  EXPECT_TRUE(FAILED(image.textures[2]->GetPrivateData(mark, &value, &size)));
}

TEST_F(TextureSetDeviceTest, TakesTheLoadedImageAndShowsTheCurrentFrame) {
  LoadedImage image;
  image.textures = {Texture(4, 2, D3DFMT_A8R8G8B8), Texture(4, 2, D3DFMT_A8R8G8B8)};
  image.delays = {0.1f, 0.1f};
  image.width = 3;
  image.height = 2;
  image.aspect = 2.0f / 3.0f;

  TextureSet set(image);
  EXPECT_EQ(set.imageWidth, 3);
  // Before UpdateScales the texture size is taken from the image size, so uScale is 1.
  EXPECT_EQ(set.textureWidth, 3);
  EXPECT_EQ(set.textureHeight, 2);
  EXPECT_EQ(set.uScale, 1.0f);
  EXPECT_EQ(set.aspect, 2.0f / 3.0f);
  EXPECT_EQ(set.textures, image.textures);  // shared, not copied
  EXPECT_EQ(set.delays, image.delays);
  EXPECT_EQ(set.CurrentTexture(), image.textures[0].Get());
  set.StepForward(0.2f);
  EXPECT_EQ(set.CurrentTexture(), image.textures[1].Get());

  set.UpdateScales();
  EXPECT_EQ(set.textureWidth, 4);
  EXPECT_EQ(set.textureHeight, 2);
  // UpdateScales reads the real texture size of 4 by 2, giving uScale = 3 / 4 = 0.75 and vScale =
  // 2 / 2 = 1; the aspect from the image is kept.
  EXPECT_EQ(set.uScale, 0.75f);
  EXPECT_EQ(set.vScale, 1.0f);
  EXPECT_EQ(set.aspect, 2.0f / 3.0f);
}

}  // namespace
