/*
 * Fills particle quad vertices in plain memory. Texture coordinates come from a base range mapped
 * into an atlas cell, the colour is packed as ARGB from a COLORREF and an alpha, and the four
 * corners come from a centre and two half axes.
 */
#include "particles_classic/system/particle_quads.h"

#include <utility>

QuadTexCoords BaseTexCoords(float us, float vs, bool flipU, bool flipV) {
  QuadTexCoords tc{0.0f, us, 0.0f, vs};
  // Example: us 0.75 with flipU set gives uA 0.75 and uB 0.
  if (flipU) std::swap(tc.uA, tc.uB);
  if (flipV) std::swap(tc.vA, tc.vB);
  return tc;
}

QuadTexCoords MapToCell(const QuadTexCoords& base, const float cell[4]) {
  return {base.uA * cell[0] + cell[2], base.uB * cell[0] + cell[2], base.vA * cell[1] + cell[3],
          base.vB * cell[1] + cell[3]};
}

uint8_t ChannelByte(float c) {
  // The negated test sends NaN to 0, as well as values at or below 0.
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  // Example: 0.5 gives 127.5 + 0.5, which is stored as 128.
  return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

D3DCOLOR ParticleColour(uint32_t colorref, float alpha) {
  // The COLORREF's red low byte moves to bits 16..23 of the ARGB result, and blue moves from bits
  // 16..23 to the low byte.
  const uint32_t r = ChannelByte(static_cast<float>(colorref & 255) / 255.0f);
  const uint32_t g = ChannelByte(static_cast<float>((colorref >> 8) & 255) / 255.0f);
  const uint32_t b = ChannelByte(static_cast<float>((colorref >> 16) & 255) / 255.0f);
  return (static_cast<uint32_t>(ChannelByte(alpha)) << 24) | (r << 16) | (g << 8) | b;
}

void WriteQuadTexCoords(DX_V::PCT* out, uint32_t quads, const QuadTexCoords& tc) {
  for (uint32_t i = 0; i < quads; ++i, out += 4) {
    out[0].u = tc.uA, out[0].v = tc.vB;
    out[1].u = tc.uA, out[1].v = tc.vA;
    out[2].u = tc.uB, out[2].v = tc.vB;
    out[3].u = tc.uB, out[3].v = tc.vA;
  }
}

void WriteParticleQuad(DX_V::PCT* out, const D3DXVECTOR3& m, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                       const QuadTexCoords& tc, D3DCOLOR colour) {
  const D3DXVECTOR3 corners[4] = {m - a + b, m - a - b, m + a + b, m + a - b};
  for (int i = 0; i < 4; ++i) {
    out[i].x = corners[i].x;
    out[i].y = corners[i].y;
    out[i].z = corners[i].z;
    out[i].colour = colour;
  }
  // The texture coordinates are written last, in the same corner order as the positions above.
  WriteQuadTexCoords(out, 1, tc);
}

void WriteQuadColour(DX_V::PCT* out, D3DCOLOR colour) {
  for (int i = 0; i < 4; ++i) out[i].colour = colour;
}
