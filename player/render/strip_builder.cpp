/*
 * Widens a polyline into a band of triangles in three steps. MakeStripSides first runs over the
 * whole strip and gives each point the unit normals of its incoming and outgoing segments and a
 * mitre vector. WriteStripVertices then turns each point into four vertices through StripCorners.
 * WriteStripIndices joins each pair of neighbouring points with five triangles, and picks the
 * partners by whether the turn direction flips between them. Sides must exist before either writer
 * runs, and both writers must take the same first and count.
 */
#include "player/render/strip_builder.h"

#include <cmath>

namespace {

// Cross products smaller than this count as a straight joint, where the mitre stays equal to the
// incoming normal.
constexpr float kStraight = 1e-7f;
constexpr float kMaxMitre = 4.0f;

float Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.y - a.y * b.x; }

// The left normal of the segment from `from` to `to`; `previous` when it has no length.
D3DXVECTOR3 SegmentNormal(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3& previous) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // The negated test also catches NaN, so a zero, infinite or NaN length keeps the previous
  // normal.
  if (!(length > 0.0f) || !std::isfinite(length)) return previous;
  return D3DXVECTOR3(-dy / length, dx / length, 0);
}

}  // namespace

void MakeStripSides(const StripPoint* points, size_t count, StripSide* sides) {
  if (count < 2) return;
  // The normal of segment i is kept in sides[i].out, then each point takes its pair.
  D3DXVECTOR3 normal(0, 1, 0);
  for (size_t i = 0; i + 1 < count; ++i) {
    normal = SegmentNormal(points[i].centre, points[i + 1].centre, normal);
    sides[i].out = normal;
  }
  // The last point has no outgoing segment, so it repeats the last segment's normal.
  sides[count - 1].out = normal;
  // Walks backwards so that sides[i - 1].out is read before point i - 1 gets its own turn and may
  // be negated.
  for (size_t i = count; i-- > 0;) {
    StripSide& side = sides[i];
    side.in = i > 0 ? sides[i - 1].out : side.out;
    side.mitre = side.in;
    side.flag = 1;
    // The end points keep in, out and mitre all equal to their one segment's normal, which gives a
    // flat end across the band.
    if (i == 0 || i + 1 == count) continue;
    const D3DXVECTOR3 toPrevious = points[i - 1].centre - points[i].centre;
    const D3DXVECTOR3 toNext = points[i + 1].centre - points[i].centre;
    const float cross = Cross(toPrevious, toNext);
    if (std::fabs(cross) >= kStraight) {
      const float dot = D3DXVec3Dot(&side.in, &side.out);
      // The length is 1 / cos(half the turn angle). For a right angle, in (0,1) and out (1,0) give
      // dot 0, a mitre of (1,1) and a length of about 1.41. The length reaches 4 at about 151
      // degrees of turn and is clamped there.
      side.mitre = (side.in + side.out) / (1 + dot);
      const float length = D3DXVec3Length(&side.mitre);
      if (length > kMaxMitre) side.mitre *= kMaxMitre / length;
    }
    // A negative cross mirrors all three vectors across the centre line; flag 0 records this for
    // WriteStripIndices.
    if (cross < 0) {
      side.mitre = -side.mitre;
      side.in = -side.in;
      side.out = -side.out;
      side.flag = 0;
    }
  }
}

void StripCorners(const D3DXVECTOR3& centre, const StripSide& side, float halfWidth, D3DXVECTOR3 corners[4]) {
  corners[0] = centre - side.mitre * halfWidth;
  corners[1] = centre;
  corners[2] = centre + side.in * halfWidth;
  corners[3] = centre + side.out * halfWidth;
}

void WriteStripVertices(const StripPoint* points, const StripSide* sides, size_t first, size_t count,
                        DX_V::PCT2* out) {
  if (count < 2) return;
  for (size_t i = first; i < first + count; ++i) {
    const StripPoint& p = points[i];
    D3DXVECTOR3 at[4];
    StripCorners(p.centre, sides[i], p.halfWidth, at);
    // Across the band, u is 0 at the mitre corner, 0.5 at the centre and 1 at both edge corners.
    // Both coordinate pairs get the same u and the point's v.
    const float u[4] = {0, 0.5f, 1, 1};
    for (int k = 0; k < 4; ++k) {
      DX_V::PCT2& v = *out++;
      v.x = at[k].x;
      v.y = at[k].y;
      v.z = at[k].z;
      v.colour = p.colour;
      v.u = v.u2 = u[k];
      v.v = v.v2 = p.v;
    }
  }
}

void WriteStripIndices(const StripSide* sides, size_t first, size_t count, uint16_t base, uint16_t* indices) {
  // With fewer than two points the body never runs, which matches the early return of the vertex
  // writer.
  for (size_t i = first; i + 1 < first + count; ++i) {
    const bool turned = sides[i].flag != sides[i + 1].flag;
    // Normally this point's mitre corner (c) pairs with the next point's mitre corner (c+4), and
    // its out corner (c+3) pairs with the next point's in corner (c+6). When the flags differ, the
    // next point's vectors are negated, so those partners swap. The fifth triangle fills the next
    // point's bevel.
    const int s = turned ? 6 : 4, t = turned ? 4 : 6;
    // Numbers start at the piece's first point, so base must be where this piece's vertices begin
    // in the buffer.
    const int c = base + static_cast<int>(kStripVerticesPerPoint * (i - first));
    const int triangles[5][3] = {{c, c + s, c + 5},
                                 {c, c + 1, c + 5},
                                 {c + 1, c + 5, c + t},
                                 {c + 1, c + 3, c + t},
                                 {c + 6, c + 5, c + 7}};
    for (const auto& triangle : triangles)
      for (int corner : triangle) *indices++ = static_cast<uint16_t>(corner);
  }
}
