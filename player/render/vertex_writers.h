#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

#include "player/render/float_rect.h"
#include "player/render/quad_corners.h"
#include "player/render/vertex_formats.h"

// Vertex and index builders. They write into plain memory only; the device code locks a
// buffer, calls one of them and unlocks, so each can be tested and measured without a device.

// The alpha byte of a in 0..1: the integer part of a x 255, saturated to 0..255 (NaN gives 0).
uint8_t AlphaByte(float a);

// The quad index pattern for quads [first, first + count): 4i, 4i+1, 4i+2, 4i+2, 4i+1, 4i+3,
// two triangles sharing the 1-2 edge. `out` points at the first quad's six indices.
void WriteQuadIndices(uint16_t* out, uint32_t first, uint32_t count);

// Two triangles (a, a+1, d), (d, a+1, d+1) per cell of a grid of columns x rows vertices,
// row by row, with a = row x columns + column and d = a + columns.
void WriteGridIndices(uint16_t* out, uint32_t columns, uint32_t rows);

// A rectangle's corners in strip order, z 0: (x, y+h), (x, y), (x+w, y+h), (x+w, y).
void WriteRectCorners(DX_V::PC* out, const FloatRect& rect, D3DCOLOR colour);

// Four positions into vertices of any layout that begins with x, y, z.
void WritePositions(void* vertices, UINT stride, const D3DXVECTOR3 positions[4]);
// Four texture-coordinate pairs into position-texture vertices, positions kept.
void WriteQuadTexCoords(DX_V::PT* out, const D3DXVECTOR2 uv[4]);
// The colour bytes of four vertices that hold an ARGB colour at `colourOffset`: new RGB
// with each alpha kept, or new alphas with each colour kept.
void WriteCornerRgb(void* vertices, UINT stride, UINT colourOffset, D3DCOLOR rgb);
void WriteCornerAlphas(void* vertices, UINT stride, UINT colourOffset, const float alphas[4]);

// Pre-transformed corners: x, y, 0, rhw = the corner's z; the solid ones in `colour`, the
// textured ones white with the corners' texture coordinates.
void WriteSolidVertices(DX_V::TPC* out, const QuadCorners& corners, D3DCOLOR colour);
void WriteTexturedVertices(DX_V::TPCT* out, const QuadCorners& corners);

// One corner of a grid fill: position and texture coordinate.
struct GridCorner {
  float x, y, z, u, v;
};

// Bilinear fill of (n1 + 1) x (n2 + 1) vertices: run j goes from the c0-c2 edge
// (P = c0 + (c2 - c0) j / n2) towards the c1-c3 edge (Q likewise), vertex (n1 + 1) j + i =
// P + (Q - P) i / n1.
void FillGrid(DX_V::PT* out, uint32_t n1, uint32_t n2, const GridCorner& c0, const GridCorner& c1,
              const GridCorner& c2, const GridCorner& c3);
