#pragma once
#include <d3d9.h>

#include <cstdint>
#include <cstring>

// Small routines the fixed-function lights share.

// The bits of a float, for the device states that take one as a DWORD.
inline DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A scene size as whole pixels for a grid: NaN and negatives give 0, sizes beyond
// 2^24 are capped there.
int AreaSize(float size);

// The RGB of a COLORREF (red in the low byte) as the low three bytes of an ARGB colour.
inline uint32_t ColorRefToRgb(unsigned long colorref) {
  return (colorref & 0xFFu) << 16 | (colorref & 0xFF00u) | (colorref >> 16 & 0xFFu);
}

// The brightness 0.299 R + 0.587 G + 0.114 B (each of 0..1) of `texture` shrunk to
// 256 x 256, row by row, into `out`. False, with `out` as it was, without a texture or
// when the copy cannot be made or read.
bool ReadLuminance(IDirect3DTexture9* texture, float* out);
