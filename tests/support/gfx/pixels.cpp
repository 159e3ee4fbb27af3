/*
 * Reads a surface's pixels back into a Pixels value. ReadTexture, ReadBackBuffer and
 * ReadRenderTarget only fetch a surface and pass it to ReadSurface. ReadSurface locks the surface
 * directly unless it lives in the default pool; in that case it first copies the data into a
 * system-memory surface of the same size and format, which can be locked. Any failed step yields
 * an empty Pixels.
 */
#include "support/gfx/pixels.h"

#include <algorithm>

#include "player/render/com_ref.h"

namespace {

Pixels CopyLocked(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc) {
  Pixels pixels;
  D3DLOCKED_RECT locked{};
  // A failed lock returns width and height 0 with no values.
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return pixels;
  pixels.width = desc.Width;
  pixels.height = desc.Height;
  pixels.values.resize(static_cast<size_t>(desc.Width) * desc.Height);
  const auto* row = static_cast<const uint8_t*>(locked.pBits);
  // Rows advance by the lock's pitch, which can exceed width times four bytes, so a 3-pixel row
  // may still step 16 bytes.
  for (UINT y = 0; y < desc.Height; ++y, row += locked.Pitch) {
    const auto* first = reinterpret_cast<const uint32_t*>(row);
    std::copy(first, first + desc.Width, pixels.values.begin() + y * desc.Width);
  }
  surface->UnlockRect();
  return pixels;
}

}  // namespace

bool Pixels::AllRgb(uint32_t rgb) const {
  // An empty Pixels gives false here, not a vacuous true.
  return !values.empty() && std::all_of(values.begin(), values.end(),
                                        [rgb](uint32_t v) { return (v & 0x00FFFFFF) == (rgb & 0x00FFFFFF); });
}

Pixels ReadSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc{};
  if (!surface || FAILED(surface->GetDesc(&desc))) return Pixels();
  if (desc.Pool != D3DPOOL_DEFAULT) return CopyLocked(surface, desc);
  ComRef<IDirect3DSurface9> copy;
  if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                 copy.Receive(), nullptr)) ||
      FAILED(device->GetRenderTargetData(surface, copy.Get())))
    return Pixels();
  return CopyLocked(copy.Get(), desc);
}

Pixels ReadTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
  ComRef<IDirect3DSurface9> level;
  if (!texture || FAILED(texture->GetSurfaceLevel(0, level.Receive()))) return Pixels();
  return ReadSurface(device, level.Get());
}

Pixels ReadBackBuffer(IDirect3DDevice9* device) {
  ComRef<IDirect3DSurface9> surface;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.Receive()))) return Pixels();
  return ReadSurface(device, surface.Get());
}

Pixels ReadRenderTarget(IDirect3DDevice9* device) {
  ComRef<IDirect3DSurface9> surface;
  if (FAILED(device->GetRenderTarget(0, surface.Receive()))) return Pixels();
  return ReadSurface(device, surface.Get());
}
