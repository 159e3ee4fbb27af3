/*
 * Builds the generators' sprite quads in plain memory and packs their colours. MakeFromAxes is the
 * core builder: the centred, corner and oriented builders all pass it a centre and two half axes.
 * The segment builder sets only positions, so rays and strips choose their own texture
 * coordinates. QuadBounds, SetQuadColour and the byte and colour packing act on quads that are
 * already built.
 */
#include "objects/generators/sprite_quads.h"

#include <algorithm>
#include <cmath>

namespace {

void SetCorner(DX_V::PCT& vertex, const D3DXVECTOR3& at, float u, float v) {
  // Every corner starts white; the sprite writers colour it afterwards.
  vertex = DX_V::PCT{at.x, at.y, at.z, 0xFFFFFFFF, u, v};
}

// The four corners in vertex order, with the unit square's texture coordinates.
void MakeFromAxes(SpriteQuad& quad, const D3DXVECTOR3& centre, const D3DXVECTOR3& first,
                  const D3DXVECTOR3& second) {
  SetCorner(quad[0], centre - first + second, 0, 1);
  SetCorner(quad[1], centre - first - second, 0, 0);
  SetCorner(quad[2], centre + first + second, 1, 1);
  SetCorner(quad[3], centre + first - second, 1, 0);
}

}  // namespace

void MakeSpriteQuad(SpriteQuad& quad, float x, float y, float depth, float width, float height) {
  // The half extents become the two axes, so the quad is exactly width by height.
  MakeFromAxes(quad, D3DXVECTOR3(x, y, depth), D3DXVECTOR3(width / 2, 0, 0), D3DXVECTOR3(0, height / 2, 0));
}

void MakeCornerSpriteQuad(SpriteQuad& quad, float left, float top, float depth, float width, float height) {
  // Example: left 10 and width 20 give a centre x of 20.
  MakeSpriteQuad(quad, left + width / 2, top + height / 2, depth, width, height);
}

void MakeOrientedSpriteQuad(SpriteQuad& quad, const D3DXVECTOR3& centre, const D3DXVECTOR3& first,
                            const D3DXVECTOR3& second, float size) {
  // Unit axes and a size of 8 give an 8 by 8 square.
  MakeFromAxes(quad, centre, first * (size / 2), second * (size / 2));
}

void TurnedAxes(float angle, D3DXVECTOR3& first, D3DXVECTOR3& second) {
  // Example: an angle of π/2 gives first = (0, 1, 0) and second = (−1, 0, 0).
  const float c = std::cos(angle), s = std::sin(angle);
  first = D3DXVECTOR3(c, s, 0);
  second = D3DXVECTOR3(-s, c, 0);
}

void MakeSegmentSpriteQuad(SpriteQuad& quad, const D3DXVECTOR3& start, const D3DXVECTOR3& d, float w0,
                           float w1, float length) {
  // Without length the piece has no direction to be wide across: a degenerate quad.
  const D3DXVECTOR3 n = length != 0 ? D3DXVECTOR3(-d.y, d.x, 0) / (2 * length) : D3DXVECTOR3(0, 0, 0);
  // When length equals |d|, n has length 1/2, so the corners sit w0/2 to either side and the piece
  // is w0 wide at the start.
  const D3DXVECTOR3 end = start + d;
  const D3DXVECTOR3 corners[4] = {start + n * w0, start - n * w0, end + n * w1, end - n * w1};
  // Only position and colour are set here; u and v keep whatever the quad held.
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i].x;
    quad[i].y = corners[i].y;
    quad[i].z = corners[i].z;
    quad[i].colour = 0xFFFFFFFF;
  }
}

void MakeQuadFromCorners(SpriteQuad& quad, const D3DXVECTOR3 (&corners)[4], const D3DXVECTOR2 (&uv)[4]) {
  for (int i = 0; i < 4; ++i) SetCorner(quad[i], corners[i], uv[i].x, uv[i].y);
}

FloatRect QuadBounds(const SpriteQuad& quad) {
  // The search starts from vertex 0, so no sentinel values are needed.
  float left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, quad[i].x);
    right = std::max(right, quad[i].x);
    top = std::min(top, quad[i].y);
    bottom = std::max(bottom, quad[i].y);
  }
  return FloatRect{left, top, right - left, bottom - top};
}

void SetQuadColour(SpriteQuad& quad, D3DCOLOR colour) {
  for (int i = 0; i < 4; ++i) quad[i].colour = colour;
}

unsigned char FractionToByte(float v) {
  if (v >= 1.0f) return 255;
  // NaN fails v > 0, so it lands here as 0.
  if (!(v > 0.0f)) return 0;
  // Example: 0.5 gives 127.5 + 0.5, which is 128.
  return static_cast<unsigned char>(v * 255.0f + 0.5f);
}

D3DCOLOR PackSpriteColour(unsigned long colorref, float alpha) {
  const unsigned red = colorref & 0xFF, green = (colorref >> 8) & 0xFF, blue = (colorref >> 16) & 0xFF;
  // Each byte goes through the same fraction rule as the alpha.
  const auto byte = [](unsigned value) { return static_cast<D3DCOLOR>(FractionToByte(value / 255.0f)); };
  // The layout is alpha in the top byte, then red, green and blue.
  return (static_cast<D3DCOLOR>(FractionToByte(alpha)) << 24) | (byte(red) << 16) | (byte(green) << 8) |
         byte(blue);
}
