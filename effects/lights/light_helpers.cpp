/*
 * Helpers the lights share for sizing grids and sampling a picture's brightness.
 */
#include "effects/lights/light_helpers.h"

#include <d3dx9.h>

#include "player/render/com_ref.h"
#include "player/render/device.h"

int AreaSize(float size) {
  constexpr float kMost = 16777216.0f;
  // The negated test sends NaN to 0 as well. The cast truncates, so 3.9 gives 3.
  if (!(size > 0.0f)) return 0;
  return static_cast<int>(size < kMost ? size : kMost);
}

bool ReadLuminance(IDirect3DTexture9* texture, float* out) {
  IDirect3DDevice9* device = CurrentDevice();
  if (!texture || !device) return false;
  ComRef<IDirect3DSurface9> from, copy;
  // The picture is filtered down into a 256 x 256 system-memory copy, which can then be locked for
  // reading.
  if (FAILED(texture->GetSurfaceLevel(0, from.Receive())) ||
      FAILED(device->CreateOffscreenPlainSurface(256, 256, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.Receive(),
                                                 nullptr)) ||
      FAILED(D3DXLoadSurfaceFromSurface(copy.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                        D3DX_FILTER_TRIANGLE, 0)))
    return false;
  D3DLOCKED_RECT locked{};
  if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
  const auto* row = static_cast<const uint8_t*>(locked.pBits);
  // Rows advance by the lock's pitch, which can exceed 4 x 256 bytes. A white texel gives 1.
  for (int y = 0; y < 256; ++y, row += locked.Pitch)
    for (int x = 0; x < 256; ++x) {
      const uint8_t* texel = row + 4 * x;  // blue, green, red, unused
      out[y * 256 + x] = 0.299f * texel[2] / 255.0f + 0.587f * texel[1] / 255.0f + 0.114f * texel[0] / 255.0f;
    }
  copy->UnlockRect();
  return true;
}
