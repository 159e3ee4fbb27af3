#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include "player/render/float_rect.h"
#include "player/render/vertex_formats.h"

// The generators' sprite quads, built in plain memory. Vertex order: 0 = -first axis
// +second axis, texture (0, 1); 1 = -first -second, (0, 0); 2 = +first +second, (1, 1);
// 3 = +first -second, (1, 0). For an axis-aligned sprite vertex 1 is the top-left corner.
// The builders colour every vertex 0xFFFFFFFF; the sprite writers colour them afterwards.
using SpriteQuad = DX_V::PCT[4];

// Centred on (x, y, depth).
void MakeSpriteQuad(SpriteQuad& quad, float x, float y, float depth, float width, float height);
// From its top-left corner.
void MakeCornerSpriteQuad(SpriteQuad& quad, float left, float top, float depth, float width, float height);
// Corners at centre +- first axis x size / 2 +- second axis x size / 2.
void MakeOrientedSpriteQuad(SpriteQuad& quad, const D3DXVECTOR3& centre, const D3DXVECTOR3& first,
                            const D3DXVECTOR3& second, float size);
// (1, 0, 0) and (0, 1, 0) turned about the depth axis by `angle` radians, as
// D3DXMatrixRotationZ turns row vectors.
void TurnedAxes(float angle, D3DXVECTOR3& first, D3DXVECTOR3& second);
// A strip piece from `start` along d, w0 wide at the start and w1 at the end, with
// n = (-d.y, d.x, 0) / (2 length): start + n w0, start - n w0, start + d + n w1,
// start + d - n w1; a length of 0 gives n = 0. Texture coordinates are left to the caller.
void MakeSegmentSpriteQuad(SpriteQuad& quad, const D3DXVECTOR3& start, const D3DXVECTOR3& d, float w0,
                           float w1, float length);
// The quad at four given corners with the texture coordinates given, in vertex order.
void MakeQuadFromCorners(SpriteQuad& quad, const D3DXVECTOR3 (&corners)[4], const D3DXVECTOR2 (&uv)[4]);

// The rectangle around the quad: least x and y, then width and height.
FloatRect QuadBounds(const SpriteQuad& quad);
void SetQuadColour(SpriteQuad& quad, D3DCOLOR colour);

// A fraction of 255 as a colour byte: 255 from 1 up, 0 from 0 down (and for NaN),
// otherwise trunc(v x 255 + 0.5).
unsigned char FractionToByte(float v);
// ARGB from a COLORREF's red, green and blue (red in its low byte) and an alpha fraction.
D3DCOLOR PackSpriteColour(unsigned long colorref, float alpha);
