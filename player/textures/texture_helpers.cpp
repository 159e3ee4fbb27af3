/*
 * Provides texture routines that all work through the current device. They describe the back
 * buffer and render target, create one-level A8R8G8B8 default-pool targets, copy and resize into
 * managed textures, premultiply pixel alpha in place, and redirect render target 0 into a texture.
 * Each routine checks for a missing device or texture and reports failure rather than touching the
 * device. RedirectTarget and RestoreTarget must pair up through the same two saved references.
 */
#include "player/textures/texture_helpers.h"

#include <d3dx9.h>

#include <cstdint>

#include "player/render/device.h"

D3DSURFACE_DESC GetBackBufferDesc() {
  D3DSURFACE_DESC desc{};
  ComRef<IDirect3DSurface9> surface;
  IDirect3DDevice9* device = CurrentDevice();
  // If there is no device or no back buffer, the zero-filled desc is returned, so callers see a
  // width and height of 0.
  if (device && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.Receive())))
    surface->GetDesc(&desc);
  return desc;
}

D3DSURFACE_DESC GetRenderTargetDesc() {
  D3DSURFACE_DESC desc{};
  ComRef<IDirect3DSurface9> surface;
  IDirect3DDevice9* device = CurrentDevice();
  if (device && SUCCEEDED(device->GetRenderTarget(0, surface.Receive()))) surface->GetDesc(&desc);
  return desc;
}

HRESULT CreateRenderTargetTexture(ComRef<IDirect3DTexture9>& texture, UINT width, UINT height, DWORD usage) {
  // The old texture is dropped even when creation fails, so a failure leaves `texture` null.
  texture.Reset();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device) return E_FAIL;
  return device->CreateTexture(width, height, 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.Receive(),
                               nullptr);
}

HRESULT CopyTextureResized(IDirect3DTexture9* source, ComRef<IDirect3DTexture9>& copy, UINT width,
                           UINT height, D3DFORMAT format) {
  copy.Reset();
  if (!source) return E_POINTER;
  // A level count of 0 asks for a full mip chain, and the managed pool lets the copy survive a
  // device reset.
  HRESULT hr =
      D3DXCreateTexture(CurrentDevice(), width, height, 0, 0, format, D3DPOOL_MANAGED, copy.Receive());
  if (FAILED(hr)) return hr;
  ComRef<IDirect3DSurface9> from, to;
  hr = source->GetSurfaceLevel(0, from.Receive());
  if (SUCCEEDED(hr)) hr = copy->GetSurfaceLevel(0, to.Receive());
  if (SUCCEEDED(hr))
    hr = D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                    D3DX_FILTER_TRIANGLE, 0);
  return hr;
}

HRESULT PremultiplyTextureAlpha(IDirect3DTexture9* texture) {
  if (!texture) return E_POINTER;
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(0, &desc);
  if (FAILED(hr)) return hr;
  // DXT1 counts as success, so callers treat it as handled.
  if (desc.Format == D3DFMT_DXT1) return S_OK;
  if (desc.Format != D3DFMT_A8R8G8B8) return E_FAIL;

  D3DLOCKED_RECT locked{};
  hr = texture->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  auto* row = static_cast<uint8_t*>(locked.pBits);
  // Rows advance by the locked pitch, which may exceed width times 4 bytes.
  for (UINT y = 0; y < desc.Height; ++y, row += locked.Pitch) {
    auto* pixel = reinterpret_cast<uint32_t*>(row);
    for (UINT x = 0; x < desc.Width; ++x) {
      const uint32_t argb = pixel[x];
      const uint32_t alpha = argb >> 24;
      // Shifting by 8 divides by 256: for example, red 200 with alpha 128 gives 200 * 128 = 25600,
      // and 25600 >> 8 = 100.
      const uint32_t r = ((argb >> 16 & 0xFF) * alpha) >> 8;
      const uint32_t g = ((argb >> 8 & 0xFF) * alpha) >> 8;
      const uint32_t b = ((argb & 0xFF) * alpha) >> 8;
      pixel[x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return texture->UnlockRect(0);
}

bool RedirectTarget(IDirect3DTexture9* texture, ComRef<IDirect3DSurface9>& savedTarget,
                    ComRef<IDirect3DSurface9>& savedDepth) {
  IDirect3DDevice9* device = CurrentDevice();
  ComRef<IDirect3DSurface9> level;
  if (!device || !texture || FAILED(texture->GetSurfaceLevel(0, level.Receive()))) return false;
  // The saved references keep the previous surfaces alive until RestoreTarget gives them back.
  device->GetRenderTarget(0, savedTarget.Receive());
  device->GetDepthStencilSurface(savedDepth.Receive());
  device->SetRenderTarget(0, level.Get());
  // A depth buffer sized for the back buffer may not fit the texture, so depth is turned off while
  // drawing into it.
  device->SetDepthStencilSurface(nullptr);
  return true;
}

void RestoreTarget(ComRef<IDirect3DSurface9>& savedTarget, ComRef<IDirect3DSurface9>& savedDepth) {
  IDirect3DDevice9* device = CurrentDevice();
  // With nothing saved, the device is left alone, but both references are still cleared.
  if (device && savedTarget) {
    device->SetRenderTarget(0, savedTarget.Get());
    device->SetDepthStencilSurface(savedDepth.Get());
  }
  savedTarget.Reset();
  savedDepth.Reset();
}
