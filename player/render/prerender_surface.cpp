/*
 * Draws into a width x height render-target texture. Begin redirects the device to it, saving the
 * old target and depth, and pushes the view. End restores them and pops the view, so each
 * successful Begin needs its End.
 */
#include "player/render/prerender_surface.h"

#include "player/render/ab_render.h"
#include "player/render/device.h"
#include "player/textures/texture_helpers.h"

void QXI_PrerenderSurface::RestoreDeviceObjects() {
  texture_.Reset();
  // A zero size leaves no texture, so Begin then fails.
  if (width == 0 || height == 0) return;
  EnsureRegistered();
  CreateRenderTargetTexture(texture_, width, height, D3DUSAGE_RENDERTARGET);
}

bool QXI_PrerenderSurface::Begin(DS_ABRender& renderer) {
  begun_ = RedirectTarget(texture_.Get(), savedTarget_, savedDepth_);
  if (!begun_) return false;
  renderer.PushViewState(width, height, 3);
  CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  return true;
}

ComRef<IDirect3DTexture9> QXI_PrerenderSurface::End(DS_ABRender& renderer) {
  if (!begun_) return nullptr;
  begun_ = false;
  RestoreTarget(savedTarget_, savedDepth_);
  renderer.PopViewState();
  return texture_;
}
