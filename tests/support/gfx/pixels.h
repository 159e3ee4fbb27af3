#pragma once
#include <d3d9.h>

#include <cstdint>
#include <vector>

// A surface's pixels as 32-bit values (the surface must have a 32-bit format).
struct Pixels {
  UINT width = 0;
  UINT height = 0;
  std::vector<uint32_t> values;  // row by row

  uint32_t At(UINT x, UINT y) const { return values[y * width + x]; }
  // The colour without its alpha byte, for X8R8G8B8 back buffers.
  uint32_t RgbAt(UINT x, UINT y) const { return At(x, y) & 0x00FFFFFF; }
  // True when every pixel's colour (alpha ignored) is `rgb`.
  bool AllRgb(uint32_t rgb) const;
};

// Reads any surface: default-pool targets through GetRenderTargetData, others by locking.
// Empty when it cannot be read.
Pixels ReadSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface);
Pixels ReadTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture);  // level 0
Pixels ReadBackBuffer(IDirect3DDevice9* device);
Pixels ReadRenderTarget(IDirect3DDevice9* device);  // render target 0
