/*
 * Fills locked vertex and index memory for quads, grids and pre-transformed rectangles. The index
 * writers emit six 16-bit indices for each quad or grid cell. The writers that take a stride and a
 * colour offset reach vertices of any layout byte by byte through memcpy, and change only the
 * bytes they own: the position, the RGB or the alpha.
 */
#include "player/render/vertex_writers.h"

#include <cstring>

namespace {

// The stride is widened to size_t before the multiply, so the product is not computed in UINT.
uint8_t* VertexAt(void* vertices, UINT stride, int i) {
  return static_cast<uint8_t*>(vertices) + static_cast<size_t>(stride) * i;
}

D3DCOLOR ReadColour(const uint8_t* at) {
  D3DCOLOR colour;
  // The address may not be aligned for a D3DCOLOR; memcpy reads it without an aligned load or a
  // type-punned pointer.
  std::memcpy(&colour, at, sizeof colour);
  return colour;
}

void WriteColour(uint8_t* at, D3DCOLOR colour) { std::memcpy(at, &colour, sizeof colour); }

// i / n, and 0 for an empty span instead of 0 / 0.
float Fraction(uint32_t i, uint32_t n) { return n ? static_cast<float>(i) / n : 0.0f; }

GridCorner Lerp(const GridCorner& a, const GridCorner& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t,
          a.v + (b.v - a.v) * t};
}

}  // namespace

uint8_t AlphaByte(float a) {
  const float scaled = a * 255.0f;
  // The test is written negated so that NaN fails it and gives 0. For example, 0.5 gives 127.5,
  // which truncates to 127.
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return static_cast<uint8_t>(scaled);
}

void WriteQuadIndices(uint16_t* out, uint32_t first, uint32_t count) {
  for (uint32_t q = first; q < first + count; ++q) {
    // 4q is truncated to 16 bits, so quad 16384 maps back to indices 0 to 3; the pattern repeats
    // every kMaxQuads quads.
    const uint16_t base = static_cast<uint16_t>(4 * q);
    *out++ = base;
    *out++ = static_cast<uint16_t>(base + 1);
    *out++ = static_cast<uint16_t>(base + 2);
    *out++ = static_cast<uint16_t>(base + 2);
    *out++ = static_cast<uint16_t>(base + 1);
    *out++ = static_cast<uint16_t>(base + 3);
  }
}

void WriteGridIndices(uint16_t* out, uint32_t columns, uint32_t rows) {
  for (uint32_t row = 0; row + 1 < rows; ++row) {
    for (uint32_t column = 0; column + 1 < columns; ++column) {
      // With fewer than two columns or rows, no cell is written. For example, with 3 columns the
      // cell at row 0, column 1 has a 1 and d 4, giving (1, 2, 4) and (4, 2, 5).
      const uint16_t a = static_cast<uint16_t>(row * columns + column);
      const uint16_t d = static_cast<uint16_t>(a + columns);
      *out++ = a;
      *out++ = static_cast<uint16_t>(a + 1);
      *out++ = d;
      *out++ = d;
      *out++ = static_cast<uint16_t>(a + 1);
      *out++ = static_cast<uint16_t>(d + 1);
    }
  }
}

void WriteRectCorners(DX_V::PC* out, const FloatRect& r, D3DCOLOR colour) {
  // This is the order WriteQuadIndices expects: triangles (0,1,2) and (2,1,3) share the diagonal
  // from (x, y) to (x+w, y+h).
  out[0] = {r.x, r.y + r.height, 0, colour};
  out[1] = {r.x, r.y, 0, colour};
  out[2] = {r.x + r.width, r.y + r.height, 0, colour};
  out[3] = {r.x + r.width, r.y, 0, colour};
}

void WritePositions(void* vertices, UINT stride, const D3DXVECTOR3 positions[4]) {
  for (int i = 0; i < 4; ++i) {
    // Copying through a float array changes only the first 12 bytes of each vertex.
    const float xyz[3] = {positions[i].x, positions[i].y, positions[i].z};
    std::memcpy(VertexAt(vertices, stride, i), xyz, sizeof xyz);
  }
}

void WriteQuadTexCoords(DX_V::PT* out, const D3DXVECTOR2 uv[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i].u = uv[i].x;
    out[i].v = uv[i].y;
  }
}

void WriteCornerRgb(void* vertices, UINT stride, UINT colourOffset, D3DCOLOR rgb) {
  for (int i = 0; i < 4; ++i) {
    uint8_t* at = VertexAt(vertices, stride, i) + colourOffset;
    // The top byte is kept and the low 24 bits are replaced. For example, 0x80112233 with rgb
    // 0xFFAABBCC gives 0x80AABBCC; the alpha in rgb is ignored.
    WriteColour(at, (ReadColour(at) & 0xFF000000u) | (rgb & 0x00FFFFFFu));
  }
}

void WriteCornerAlphas(void* vertices, UINT stride, UINT colourOffset, const float alphas[4]) {
  for (int i = 0; i < 4; ++i) {
    uint8_t* at = VertexAt(vertices, stride, i) + colourOffset;
    // For example, an alpha of 1.0 over 0x00FF0000 gives 0xFFFF0000.
    WriteColour(at, (ReadColour(at) & 0x00FFFFFFu) | (D3DCOLOR{AlphaByte(alphas[i])} << 24));
  }
}

void WriteSolidVertices(DX_V::TPC* out, const QuadCorners& corners, D3DCOLOR colour) {
  for (int i = 0; i < 4; ++i) {
    const QuadCorners::Corner& c = corners.corners[i];
    // The position's z is always 0, and the corner's z goes into rhw instead.
    out[i] = {c.x, c.y, 0, c.z, colour};
  }
}

void WriteTexturedVertices(DX_V::TPCT* out, const QuadCorners& corners) {
  for (int i = 0; i < 4; ++i) {
    const QuadCorners::Corner& c = corners.corners[i];
    // Every corner is opaque white; only the position, rhw and texture coordinates come from the
    // corners.
    out[i] = {c.x, c.y, 0, c.z, 0xFFFFFFFFu, c.u, c.v};
  }
}

void FillGrid(DX_V::PT* out, uint32_t n1, uint32_t n2, const GridCorner& c0, const GridCorner& c1,
              const GridCorner& c2, const GridCorner& c3) {
  for (uint32_t j = 0; j <= n2; ++j) {
    // Fraction keeps n2 = 0 defined: a single run at t 0 along the c0 to c1 edge. For example, n1
    // 2 and n2 1 give 6 vertices, two runs of 3, each with its middle vertex at 0.5 between P and
    // Q.
    const float t = Fraction(j, n2);
    const GridCorner p = Lerp(c0, c2, t);
    const GridCorner q = Lerp(c1, c3, t);
    for (uint32_t i = 0; i <= n1; ++i) {
      const GridCorner v = Lerp(p, q, Fraction(i, n1));
      *out++ = {v.x, v.y, v.z, v.u, v.v};
    }
  }
}
