/*
 * Checks a ring of three render-target textures: two that are drawn alternately and a spare. The
 * fixture offers a filled managed texture, a fill made by drawing, a check that every read-back
 * pixel is one colour, and the device's bound surfaces for comparison. The cases cover creation,
 * the rotation done by Swap with and without a clear, binding through Select and through
 * BeginTarget and EndTarget, a pair that has been released, and the device-loss order. The last
 * cases check the free helpers that make a render-target texture in place and copy a texture into
 * a resized managed one.
 */
#include <d3dx9.h>
#include <gtest/gtest.h>

#include "player/textures/ping_pong_target.h"
#include "player/textures/texture_helpers.h"
#include "support/gfx/device_fixture.h"

namespace {

class RenderTargetTest : public DeviceFixture {
 protected:
  // A managed A8R8G8B8 texture of one colour.
  ComRef<IDirect3DTexture9> SolidTexture(UINT width, UINT height, uint32_t argb) {
    ComRef<IDirect3DTexture9> texture;
    EXPECT_EQ(
        D3DXCreateTexture(device(), width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    // On a failed create or lock the texture goes back as it is, so the caller's own checks fail
    // rather than this helper crashing.
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0))) return texture;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = argb;
    texture->UnlockRect(0);
    return texture;
  }

  // Clears `texture` to `argb` by drawing into it.
  void Fill(PingPongTarget& target, IDirect3DTexture9* texture, uint32_t argb) {
    target.BeginTarget(texture);
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
    target.EndTarget();
  }

  bool IsSolid(IDirect3DTexture9* texture, uint32_t argb) {
    const Pixels pixels = ReadTexture(device(), texture);
    // An empty read-back counts as not solid, so a read that failed can never pass as an
    // all-one-colour match.
    if (pixels.values.empty()) return false;
    for (uint32_t value : pixels.values)
      if (value != argb) return false;
    return true;
  }

  ComRef<IDirect3DSurface9> RenderTarget0() {
    ComRef<IDirect3DSurface9> surface;
    device()->GetRenderTarget(0, surface.Receive());
    return surface;
  }

  static ComRef<IDirect3DSurface9> Level0(IDirect3DTexture9* texture) {
    ComRef<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(0, surface.Receive());
    return surface;
  }
};

TEST_F(RenderTargetTest, SurfaceDescriptions) {
  const D3DSURFACE_DESC backBuffer = GetBackBufferDesc();
  EXPECT_EQ(backBuffer.Width, static_cast<UINT>(kWidth));
  EXPECT_EQ(backBuffer.Height, static_cast<UINT>(kHeight));
  EXPECT_EQ(GetRenderTargetDesc().Width, static_cast<UINT>(kWidth));

  PingPongTarget target;
  ASSERT_TRUE(target.Create(16, 8));
  target.Select(0);
  // Select binds a 16-wide texture to render target 0, and the back buffer keeps the window's
  // size.
  EXPECT_EQ(GetRenderTargetDesc().Width, 16u);
  EXPECT_EQ(GetBackBufferDesc().Width, static_cast<UINT>(kWidth));
}

TEST_F(RenderTargetTest, CreateMakesThreeDefaultPoolTargets) {
  PingPongTarget target;
  // A zero width or height makes Create fail.
  EXPECT_FALSE(target.Create(0, 8));
  EXPECT_FALSE(target.Create(8, 0));
  ASSERT_TRUE(target.Create(16, 8));
  EXPECT_EQ(target.Width(), 16u);
  EXPECT_EQ(target.Height(), 8u);
  EXPECT_EQ(target.Current(), target.Texture(0));
  for (IDirect3DTexture9* texture : {target.Texture(0), target.Texture(1), target.Spare()}) {
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(texture->GetLevelCount(), 1u);
  }
  EXPECT_NE(target.Texture(0), target.Texture(1));
  EXPECT_NE(target.Texture(1), target.Spare());

  // Release drops all three textures and leaves the accessors returning null.
  target.Release();
  EXPECT_EQ(target.Current(), nullptr);
  EXPECT_EQ(target.Spare(), nullptr);
}

TEST_F(RenderTargetTest, SwapWithClearThenWithoutGivesBackTheFormerCurrentTexture) {
  PingPongTarget target;
  ASSERT_TRUE(target.Create(8, 8));
  IDirect3DTexture9* first = target.Texture(0);
  IDirect3DTexture9* second = target.Texture(1);
  IDirect3DTexture9* spare = target.Spare();
  // Each texture gets its own colour, so the checks below can tell where the picture went.
  Fill(target, first, 0xFFFF0000);
  Fill(target, spare, 0xFF00FF00);

  // With clear: the spare becomes current, is bound and cleared to transparent black.
  EXPECT_EQ(target.Swap(true), second);
  EXPECT_EQ(target.Current(), spare);
  EXPECT_EQ(target.Texture(0), spare);
  EXPECT_EQ(target.Spare(), first);
  EXPECT_EQ(RenderTarget0(), Level0(spare));
  // A clearing Swap clears to transparent black, and the texture that was current before keeps its
  // red.
  EXPECT_TRUE(IsSolid(spare, 0x00000000));
  EXPECT_TRUE(IsSolid(first, 0xFFFF0000));  // the picture so far is kept

  // Without: the other texture goes to the spare, and the former current one comes back.
  EXPECT_EQ(target.Swap(false), first);
  EXPECT_EQ(target.Texture(1), first);
  EXPECT_EQ(target.Spare(), second);
  EXPECT_EQ(target.Current(), spare);
}

TEST_F(RenderTargetTest, SelectBindsTheChosenTexture) {
  PingPongTarget target;
  ASSERT_TRUE(target.Create(8, 4));
  target.Select(1);
  EXPECT_EQ(target.Index(), 1);
  EXPECT_EQ(target.Current(), target.Texture(1));
  EXPECT_EQ(RenderTarget0(), Level0(target.Texture(1)));
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  EXPECT_TRUE(IsSolid(target.Texture(1), 0xFF0000FF));
}

TEST_F(RenderTargetTest, AReleasedPairLeavesTheBoundTargetAlone) {
  PingPongTarget target;
  ASSERT_TRUE(target.Create(8, 4));
  target.Release();
  ComRef<IDirect3DSurface9> bound = RenderTarget0();
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
  target.Select(1);
  // With nothing created, Swap returns null and does not clear whatever is bound: the back buffer
  // keeps its colour.
  EXPECT_EQ(target.Swap(true), nullptr);
  EXPECT_TRUE(BackBuffer().AllRgb(0x112233));  // not cleared
  EXPECT_EQ(target.Swap(false), nullptr);
  // Select and both Swaps have left render target 0 as it was.
  EXPECT_EQ(RenderTarget0(), bound);
  EXPECT_EQ(target.Current(), nullptr);
}

TEST_F(RenderTargetTest, BeginAndEndTargetSaveAndRestoreTheDeviceSurfaces) {
  PingPongTarget target;
  ASSERT_TRUE(target.Create(8, 8));
  ComRef<IDirect3DSurface9> backBuffer = RenderTarget0();
  ComRef<IDirect3DSurface9> depth;
  ASSERT_EQ(device()->GetDepthStencilSurface(depth.Receive()), D3D_OK);

  target.BeginTarget(target.Texture(1));
  EXPECT_EQ(RenderTarget0(), Level0(target.Texture(1)));
  ComRef<IDirect3DSurface9> noDepth;
  // While a texture is bound, no depth-stencil surface is set on the device.
  EXPECT_EQ(device()->GetDepthStencilSurface(noDepth.Receive()), D3DERR_NOTFOUND);
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
  target.EndTarget();

  EXPECT_EQ(RenderTarget0(), backBuffer);
  ComRef<IDirect3DSurface9> restored;
  ASSERT_EQ(device()->GetDepthStencilSurface(restored.Receive()), D3D_OK);
  // EndTarget puts back both the back buffer and the depth-stencil surface that was in place
  // before BeginTarget.
  EXPECT_EQ(restored, depth);
  EXPECT_TRUE(IsSolid(target.Texture(1), 0xFFFFFF00));
}

TEST_F(RenderTargetTest, CreateFromCopiesTheSourceIntoTheCurrentTexture) {
  ComRef<IDirect3DTexture9> source = SolidTexture(2, 2, 0xC0406080);
  PingPongTarget target;
  // The 2 x 2 source is stretched into the 8 x 4 current texture, and a single colour stays the
  // same at any size.
  ASSERT_TRUE(target.CreateFrom(source.Get(), 8, 4));
  EXPECT_TRUE(IsSolid(target.Current(), 0xC0406080));
}

TEST_F(RenderTargetTest, TargetsReleasedOnLossAndMadeOnResetLetTheResetSucceed) {
  PingPongTarget target;
  // D3D9 Reset fails while default-pool resources remain, so the targets are released on loss and
  // made again once the reset has gone through.
  onDeviceLost = [&] { target.Release(); };
  onDeviceReset = [&] { target.Create(16, 16); };
  ASSERT_TRUE(target.Create(16, 16));
  ASSERT_TRUE(ForceLostAndReset());
  EXPECT_NE(target.Current(), nullptr);
  EXPECT_EQ(target.Width(), 16u);
}

TEST_F(RenderTargetTest, CreateRenderTargetTextureReplacesWhatItHeld) {
  ComRef<IDirect3DTexture9> texture = SolidTexture(2, 2, 0xFFFFFFFF);
  IDirect3DTexture9* old = texture.Get();
  // The extra reference lets the Release below show the count: zero means the helper let go of the
  // texture it held.
  old->AddRef();
  ASSERT_EQ(CreateRenderTargetTexture(texture, 32, 16, D3DUSAGE_RENDERTARGET), D3D_OK);
  EXPECT_EQ(old->Release(), 0u);  // the old texture was let go
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
}

TEST_F(RenderTargetTest, CopyTextureResizedStretchesLevel0IntoAManagedTexture) {
  ComRef<IDirect3DTexture9> source = SolidTexture(2, 1, 0xFF336699);
  ComRef<IDirect3DTexture9> copy;
  ASSERT_EQ(CopyTextureResized(source.Get(), copy, 8, 8, D3DFMT_A8R8G8B8), D3D_OK);
  D3DSURFACE_DESC desc{};
  copy->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  // An 8 x 8 level 0 with its full chain has the levels 8, 4, 2 and 1, four in all.
  EXPECT_EQ(copy->GetLevelCount(), 4u);  // full mip chain
  EXPECT_TRUE(IsSolid(copy.Get(), 0xFF336699));

  // A null source fails and leaves the output reference empty instead of keeping the earlier copy.
  EXPECT_TRUE(FAILED(CopyTextureResized(nullptr, copy, 8, 8, D3DFMT_A8R8G8B8)));
  EXPECT_FALSE(copy);
}

}  // namespace
