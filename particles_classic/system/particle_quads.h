#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "player/render/vertex_formats.h"

// Plain-memory builders of particle quads. The device code locks a buffer and calls them;
// nothing here reads the memory it writes, since particle buffers are write-only.
//
// Corner order of a quad with centre m and half axes a, b: m - a + b, m - a - b, m + a + b,
// m + a - b, drawn as triangles (0, 1, 2) and (2, 1, 3).

// The base texture coordinates of every quad: u from uA to uB, v from vA to vB.
struct QuadTexCoords {
  float uA, uB, vA, vB;
};

// (0, us) by (0, vs), each pair swapped when its flip is set.
QuadTexCoords BaseTexCoords(float us, float vs, bool flipU, bool flipV);

// An atlas cell: width, height, u offset, v offset (a particle's texTransform).
QuadTexCoords MapToCell(const QuadTexCoords& base, const float cell[4]);

// One colour channel of 0..1 as a byte: 0 at or below 0 (NaN too), 255 at or above 1,
// otherwise rounded.
uint8_t ChannelByte(float c);
// ARGB from a COLORREF (red in the low byte) and an alpha of 0..1.
D3DCOLOR ParticleColour(uint32_t colorref, float alpha);

// Vertex 0 (uA, vB), 1 (uA, vA), 2 (uB, vB), 3 (uB, vA) for `quads` quads.
void WriteQuadTexCoords(DX_V::PCT* out, uint32_t quads, const QuadTexCoords& tc);

// One quad: positions from the centre and half axes, coordinates, one colour.
void WriteParticleQuad(DX_V::PCT* out, const D3DXVECTOR3& m, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                       const QuadTexCoords& tc, D3DCOLOR colour);

// The colour of four vertices.
void WriteQuadColour(DX_V::PCT* out, D3DCOLOR colour);
