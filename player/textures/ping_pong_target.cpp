/*
 * Manages the player's render-target pairs. Create makes two targets and a spare of one size,
 * Select binds one as render target 0, and Swap turns the spare into either the current or the
 * other texture. BeginTarget and EndTarget wrap drawing into any texture and restore the device's
 * own target afterwards. Release drops every reference, and Create calls it first, so the pair can
 * be rebuilt after a device reset.
 */
#include "player/textures/ping_pong_target.h"

#include <d3dx9.h>

#include <utility>

#include "player/render/device.h"
#include "player/textures/texture_helpers.h"

namespace {

void BindLevel0(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
  ComRef<IDirect3DSurface9> surface;
  if (texture && SUCCEEDED(texture->GetSurfaceLevel(0, surface.Receive())))
    device->SetRenderTarget(0, surface.Get());
}

}  // namespace

bool PingPongTarget::Create(UINT width, UINT height) {
  // Rejects a zero size before Release runs, so a bad request keeps the existing textures.
  if (width == 0 || height == 0) return false;
  Release();
  if (FAILED(CreateRenderTargetTexture(textures_[0], width, height, D3DUSAGE_RENDERTARGET)) ||
      FAILED(CreateRenderTargetTexture(textures_[1], width, height, D3DUSAGE_RENDERTARGET)) ||
      FAILED(CreateRenderTargetTexture(spare_, width, height, D3DUSAGE_RENDERTARGET))) {
    // If any of the three textures fails, all are dropped again, so the pair never holds a partial
    // set.
    Release();
    return false;
  }
  // index_ survives Release, so a rebuilt pair starts with the same index current as before.
  current_ = textures_[index_];
  D3DSURFACE_DESC desc{};
  current_->GetLevelDesc(0, &desc);
  width_ = desc.Width;
  height_ = desc.Height;
  return true;
}

bool PingPongTarget::CreateFrom(IDirect3DTexture9* source, UINT width, UINT height) {
  if (!Create(width, height)) return false;
  if (!source) return true;
  ComRef<IDirect3DSurface9> from, to;
  return SUCCEEDED(source->GetSurfaceLevel(0, from.Receive())) &&
         SUCCEEDED(current_->GetSurfaceLevel(0, to.Receive())) &&
         SUCCEEDED(D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                              D3DX_FILTER_TRIANGLE, 0));
}

void PingPongTarget::Select(int n) {
  // A released pair must not unbind the target someone else is drawing into.
  if (!textures_[0]) return;
  index_ = n;
  current_ = textures_[n];
  BindLevel0(CurrentDevice(), current_.Get());
}

IDirect3DTexture9* PingPongTarget::Swap(bool clear) {
  if (!textures_[0]) return nullptr;
  // With index_ 0 this gives 1, and with index_ 1 it gives 0.
  const int other = (index_ + 1) % 2;
  if (clear) {
    // The spare takes the current slot, and Select rebinds that slot so the clear below goes to
    // the new texture rather than the old one.
    std::swap(textures_[index_], spare_);
    Select(index_);
    CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  } else {
    // The current texture and its binding stay untouched, and only the texture not being drawn
    // into changes.
    std::swap(textures_[other], spare_);
  }
  return textures_[other].Get();
}

void PingPongTarget::BeginTarget(IDirect3DTexture9* texture) {
  RedirectTarget(texture, savedTarget_, savedDepth_);
}

void PingPongTarget::EndTarget() { RestoreTarget(savedTarget_, savedDepth_); }

void PingPongTarget::Release() {
  current_.Reset();
  textures_[0].Reset();
  textures_[1].Reset();
  spare_.Reset();
  savedTarget_.Reset();
  savedDepth_.Reset();
}
