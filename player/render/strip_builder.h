#pragma once
#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>

#include "player/render/vertex_formats.h"

// Trails and curves widened into bands, written into plain memory. Each point gives four
// vertices: the inner corner of its joint, its centre, and the outer edge of the segment
// coming in and of the segment going out, so a turn is mitred on its inner side and
// bevelled on its outer side. Only x and y shape the band; it lies in the points' plane.

struct StripPoint {
  D3DXVECTOR3 centre{0, 0, 0};
  float halfWidth = 0;
  D3DCOLOR colour = 0;
  float v = 0;  // the texture coordinate along the strip
};

// Where a point's four vertices go, from its centre.
struct StripSide {
  D3DXVECTOR3 mitre{0, 0, 0};  // vertex 0 at centre - mitre x half width
  D3DXVECTOR3 in{0, 1, 0};     // vertex 2 at centre + in x half width
  D3DXVECTOR3 out{0, 1, 0};    // vertex 3 at centre + out x half width
  uint8_t flag = 1;            // 0 where the turn goes the other way and all three are negated
};

constexpr size_t kStripVerticesPerPoint = 4;
constexpr size_t kStripTrianglesPerSegment = 5;
// Most points one buffer of 16-bit indices holds as a strip.
constexpr size_t kMaxStripPoints = kMaxVertices / kStripVerticesPerPoint;

// The sides of `count` points. A zero-length segment keeps the normal of the segment before
// it (the first one faces +y); the mitre, used only where the turn is clear of straight, is
// held to 4 half widths.
void MakeStripSides(const StripPoint* points, size_t count, StripSide* sides);

// The four corners of a point: centre - mitre, centre, centre + in, centre + out, each side
// scaled by `halfWidth`.
void StripCorners(const D3DXVECTOR3& centre, const StripSide& side, float halfWidth, D3DXVECTOR3 corners[4]);

// Points [first, first + count) of a strip whose sides were made over the whole strip:
// 4 x count vertices at `out`, and 5 x (count - 1) triangles at `indices` numbered from
// `base`. Fewer than two points write nothing.
void WriteStripVertices(const StripPoint* points, const StripSide* sides, size_t first, size_t count,
                        DX_V::PCT2* out);
void WriteStripIndices(const StripSide* sides, size_t first, size_t count, uint16_t base, uint16_t* indices);

// Cuts strips into pieces that fill buffers of at most kMaxVertices vertices: a strip goes
// whole into the current buffer when it fits, else a new buffer begins; a strip longer
// than one buffer is cut into pieces sharing their end points. `pointsOf(i)` gives strip i's
// point count; `visit(buffer, strip, first, count)` gets each piece in order.
template <class PointsOf, class Visit>
size_t PackStripPieces(size_t strips, PointsOf&& pointsOf, Visit&& visit) {
  size_t buffer = 0, used = 0;
  bool any = false;
  for (size_t s = 0; s < strips; ++s) {
    const size_t k = pointsOf(s);
    for (size_t first = 0; k >= 2 && first + 1 < k;) {
      const size_t count = k - first < kMaxStripPoints ? k - first : kMaxStripPoints;
      if (any && used + count * kStripVerticesPerPoint > kMaxVertices) {
        ++buffer;
        used = 0;
      }
      any = true;
      visit(buffer, s, first, count);
      used += count * kStripVerticesPerPoint;
      first += count - 1;
    }
  }
  return any ? buffer + 1 : 0;
}
