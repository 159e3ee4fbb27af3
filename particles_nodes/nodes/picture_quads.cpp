/*
 * Writes the picture and radial-glow vertices as four vertices per particle, in list order. Each
 * particle's model matrix, taken from a ModelMatrixWalk, places the style's anchor and half edges.
 * The texture coordinates come from the particle's atlas cell (cells[4], cells[6]) and its
 * sub-rectangle (cells[0..3]). For particles flagged to want the background, WritePictureQuads
 * overwrites the second coordinate pair with screen fractions of the birth position and reports
 * this, so the node can choose its technique.
 */
#include "particles_nodes/nodes/picture_quads.h"

#include <algorithm>
#include <utility>

#include "core/math/scalar.h"
#include "particles_nodes/particle_walk.h"

namespace {

// A fraction to a byte, rounded.
uint32_t FractionByte(float value) {
  // The negated test also sends NaN and negative values to 0. Rounding maps 0.5 to 128.
  if (!(value > 0.0f)) return 0;
  return value >= 1.0f ? 255u : static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// Each argument is expected to be a byte already; no masking is applied.
D3DCOLOR Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

struct QuadCoords {
  float left, right, top, bottom;
};

// Vertex k at centre + (k < 2 ? -hx : +hx) + (k even ? +hy : -hy), with the first pair
// (left or right, bottom or top) and the second pair the same.
void WriteQuad(DX_V::PCT2* quad, const D3DXVECTOR3& centre, const D3DXVECTOR3& hx, const D3DXVECTOR3& hy,
               const QuadCoords& uv, D3DCOLOR colour) {
  for (int k = 0; k < 4; ++k) {
    // Vertex 0 is left-bottom (+hy), 1 is left-top, 2 is right-bottom and 3 is right-top, which
    // fits the index order (0, 1, 2), (2, 1, 3).
    const D3DXVECTOR3 at = centre + (k < 2 ? -hx : hx) + (k % 2 == 0 ? hy : -hy);
    DX_V::PCT2& v = quad[k];
    v.x = at.x;
    v.y = at.y;
    v.z = at.z;
    v.colour = colour;
    v.u = v.u2 = k < 2 ? uv.left : uv.right;
    v.v = v.v2 = k % 2 == 0 ? uv.bottom : uv.top;
  }
}

void Place(const D3DXMATRIX& m, const PictureQuadStyle& style, float scale, D3DXVECTOR3& centre,
           D3DXVECTOR3& hx, D3DXVECTOR3& hy) {
  // TransformCoord applies the translation to the centre. TransformNormal drops it, so the edges
  // are only rotated and scaled.
  D3DXVec3TransformCoord(&centre, &style.anchor, &m);
  const D3DXVECTOR3 x = style.edgeX * scale;
  const D3DXVECTOR3 y = style.edgeY * scale;
  D3DXVec3TransformNormal(&hx, &x, &m);
  D3DXVec3TransformNormal(&hy, &y, &m);
}

}  // namespace

D3DCOLOR PictureQuadColour(const PictureQuadStyle& style, const PtclSysParticle& p) {
  const unsigned long c = style.colour;
  float alpha = static_cast<float>(style.opacity) * p.alpha;
  if (p.parent) alpha *= p.parent->GetWorldAlpha();
  // COLORREF keeps red in the low byte, and D3DCOLOR keeps it at bits 16–23. A red of 255 with
  // colour factor 0.5 becomes about 128; an opacity of 255 at alpha 0.5 becomes about 128.
  return Argb(SaturatedByte(alpha), SaturatedByte(static_cast<float>(c & 255) * p.colour.x),
              SaturatedByte(static_cast<float>((c >> 8) & 255) * p.colour.y),
              SaturatedByte(static_cast<float>((c >> 16) & 255) * p.colour.z));
}

bool WritePictureQuads(DX_V::PCT2* out, const ParticleList& particles, const PictureQuadStyle& style) {
  bool background = false;
  ModelMatrixWalk models;
  for (size_t i = 0; i < particles.size(); ++i) {
    LookAhead(particles, i);
    const PtclSysParticle& p = *particles[i];
    D3DXVECTOR3 centre, hx, hy;
    Place(models.Of(p), style, 0.5f, centre, hx, hy);

    // With a cellWidth of 0.25 and column 2, uStart is 0.5 and w is 0.25. Sub-rectangle fractions
    // 0 and 1 then cover the whole cell.
    const float uStart = p.cells[4] * style.cellWidth;
    const float w = (p.cells[4] + 1) * style.cellWidth - uStart;
    const float vStart = p.cells[6] * style.cellHeight;
    const float h = (p.cells[6] + 1) * style.cellHeight - vStart;
    QuadCoords uv{w * p.cells[0] + uStart, w * p.cells[1] + uStart, h * p.cells[2] + vStart,
                  h * p.cells[3] + vStart};
    // The flips swap the finished coordinates, so they also mirror an exploding piece's
    // sub-rectangle.
    if (style.flipU) std::swap(uv.left, uv.right);
    if (style.flipV) std::swap(uv.top, uv.bottom);
    WriteQuad(out, centre, hx, hy, uv, PictureQuadColour(style, p));

    // out still points at this particle's four vertices, because it only advances at the end of
    // the loop.
    if (p.flags & PtclSysParticle::kWantsBackground) {
      // The corners where the particle was born, as screen fractions.
      background = true;
      D3DXVECTOR3 born, bx, by;
      Place(p.birthMatrix, style, 0.5f, born, bx, by);
      for (int k = 0; k < 4; ++k) {
        const D3DXVECTOR3 at = born + (k < 2 ? -bx : bx) + (k % 2 == 0 ? by : -by);
        out[k].u2 = at.x / style.screenWidth;
        out[k].v2 = at.y / style.screenHeight;
      }
    }
    out += 4;
  }
  return background;
}

void WriteRadialGlowQuads(DX_V::PCT2* out, const ParticleList& particles, float quadSize,
                          unsigned long colour, unsigned char opacity) {
  // Each colour byte is divided by 255 and converted back, so it comes out unchanged.
  const uint32_t r = FractionByte(static_cast<float>(colour & 255) / 255.0f);
  const uint32_t g = FractionByte(static_cast<float>((colour >> 8) & 255) / 255.0f);
  const uint32_t b = FractionByte(static_cast<float>((colour >> 16) & 255) / 255.0f);
  const QuadCoords uv{0, 1, 0, 1};
  ModelMatrixWalk models;
  for (size_t i = 0; i < particles.size(); ++i) {
    LookAhead(particles, i);
    const PtclSysParticle& p = *particles[i];
    const D3DXMATRIX m = models.Of(p);
    // The glow is centred on the particle's origin rather than the style's anchor, and covers the
    // whole texture.
    const D3DXVECTOR3 origin(0, 0, 0), x(quadSize / 2, 0, 0), y(0, quadSize / 2, 0);
    D3DXVECTOR3 centre, hx, hy;
    D3DXVec3TransformCoord(&centre, &origin, &m);
    D3DXVec3TransformNormal(&hx, &x, &m);
    D3DXVec3TransformNormal(&hy, &y, &m);
    const float f = p.GetWorldAlpha();
    // An opacity of 200 at a world alpha of 0.5 gives an alpha byte of 100.
    WriteQuad(out, centre, hx, hy, uv, Argb(FractionByte(static_cast<float>(opacity) * f / 255.0f), r, g, b));
    out += 4;
  }
}
