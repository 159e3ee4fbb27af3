/*
 * Builds the ribbon geometry that the line node draws. MakePoints turns the ribbon parameters into
 * points along x: the start, one point per graph key below the end, and the end. Each point takes
 * its width and alpha either from the key that made it or from a graph value times a spread draw.
 * WriteRibbonVertices places the points through a particle's matrix as two edge vertices each,
 * with a middle vertex before every point but the first, coloured by the particle's tint.
 * WriteRibbonIndices joins each pair of points with four triangles. PointCount walks the same keys
 * as MakePoints, so the line node can size its records before any points exist.
 */
#include "particles_nodes/nodes/line_ribbon.h"

#include <cstdlib>

#include "core/params/param_archive.h"
#include "particles_nodes/particle.h"

namespace {

// rand() / 32767 between the spread's floor and 1.
float Spread(const GraphSpreadParam& param) {
  const float m = param.spread.ScaledValue();
  // Where RAND_MAX is 32767, the factor runs from the floor m to 1; for example, m of 0.8 gives
  // 0.8 to 1.
  return static_cast<float>(rand()) / 32767.0f * (1 - m) + m;
}

float GraphAt(const GraphSpreadParam& param, float x) {
  int cursor = 1;
  const QXI_VGraph* shape = param.graph.Value().Get();
  // Without a graph the factor is 1, leaving the base unchanged.
  return shape ? shape->Evaluate(x, cursor) : 1.0f;
}

uint32_t ColourByte(float value) {
  // Negative values and NaN give 0, since the negated test also catches NaN. Values of 255 or more
  // give 255, and others are truncated: 127.9 gives 127.
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

D3DCOLOR RibbonColour(const D3DXVECTOR4& tint, float r, float g, float b, float a) {
  // Packs alpha, red, green and blue from the high byte down, each as the tint times the point's
  // value, scaled to 0..255.
  return (ColourByte(tint.w * a * 255) << 24) | (ColourByte(tint.x * r * 255) << 16) |
         (ColourByte(tint.y * g * 255) << 8) | ColourByte(tint.z * b * 255);
}

void Put(DX_V::PCT2& v, const D3DXVECTOR3& local, const D3DXMATRIX& world, D3DCOLOR colour, float u) {
  D3DXVECTOR3 at;
  D3DXVec3TransformCoord(&at, &local, &world);
  v.x = at.x;
  v.y = at.y;
  v.z = at.z;
  v.colour = colour;
  // u runs across the band: 0 on the normalB edge, 1 on the normalA edge and 0.5 along the middle.
  // v is always 0.
  v.u = v.u2 = u;
  v.v = v.v2 = 0;
}

}  // namespace

LineRibbonParams::LineRibbonParams() {
  transparency.base.SetScale(-0.01f, 1.0f);
  width.base.Set(25);
}

void LineRibbonParams::Load(DS_IOF_Archive& archive) {
  // The record's own version comes first and is written back unchanged by Save.
  archive->ReadInt(version);
  LoadParam(archive, length);
  ReadGraphSpreadParam(archive, transparency);
  ReadGraphSpreadParam(archive, width);
}

void LineRibbonParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(version);
  SaveParam(archive, length);
  transparency.Save(archive);
  width.Save(archive);
}

// Calls visit(x, fromWidth, y) for each key below the end, in order, within the point cap.
template <class Visit>
void LineRibbonParams::WalkKeys(Visit&& visit) const {
  const float end = static_cast<float>(length.Value());
  const QXI_VGraph* widthGraph = width.graph.Value().Get();
  const QXI_VGraph* alphaGraph = transparency.graph.Value().Get();
  int wi = 1, ai = 1;
  float wx = 0, wy = 0, ax = 0, ay = 0;
  // Keys are read from index 1. A graph whose first key is at or past the end adds no points.
  bool hasW = widthGraph && widthGraph->GetKey(wi, wx, wy) && wx < end;
  bool hasA = alphaGraph && alphaGraph->GetKey(ai, ax, ay) && ax < end;
  // made starts at 2 to count the start and end points, so the points in all never exceed
  // kMaxRibbonPoints.
  for (size_t made = 2; (hasW || hasA) && made < kMaxRibbonPoints; ++made) {
    // Merges the two key lists by x, with the width key first on equal x. Example: width keys at
    // 10 and 50 and an alpha key at 30, with length 100, give points at 0, 10, 30, 50 and 100.
    if (hasW && (!hasA || wx <= ax)) {
      visit(wx, true, wy);
      hasW = widthGraph->GetKey(++wi, wx, wy) && wx < end;
    } else {
      visit(ax, false, ay);
      hasA = alphaGraph->GetKey(++ai, ax, ay) && ax < end;
    }
  }
}

size_t LineRibbonParams::PointCount() const {
  size_t count = 2;
  WalkKeys([&](float, bool, float) { ++count; });
  return count;
}

void LineRibbonParams::MakePoints(std::vector<RibbonPoint>& points) const {
  points.clear();
  const float end = static_cast<float>(length.Value());
  const float widthBase = width.base.ScaledValue();
  const float alphaBase = transparency.base.ScaledValue();
  // A line of no length keeps every point at the start.
  const auto pointAt = [&](float x) {
    RibbonPoint p;
    // t is the fraction of the length: x of 25 on a length of 100 gives 0.25.
    p.t = end > 0 ? x / end : 0;
    p.position.x = end > 0 ? x : 0;
    return p;
  };
  RibbonPoint start = pointAt(0);
  // The start reads both graphs at 0 with no spread draw, unlike the other points.
  start.width = widthBase * GraphAt(width, 0);
  start.a = alphaBase * GraphAt(transparency, 0);
  points.push_back(start);
  WalkKeys([&](float x, bool fromWidth, float y) {
    RibbonPoint p = pointAt(x);
    if (fromWidth) {
      // A width key sets the width from its own value and takes the alpha from the transparency
      // graph with a spread draw. An alpha key does the reverse.
      p.width = y * widthBase;
      p.a = alphaBase * Spread(transparency) * GraphAt(transparency, x);
    } else {
      p.a = y * alphaBase;
      p.width = widthBase * Spread(width) * GraphAt(width, x);
    }
    points.push_back(p);
  });
  RibbonPoint last = pointAt(end);
  last.width = widthBase * Spread(width) * GraphAt(width, end);
  last.a = alphaBase * Spread(transparency) * GraphAt(transparency, end);
  points.push_back(last);
}

D3DXVECTOR4 RibbonTint(const PtclSysParticle& p) {
  // A child particle fades with its parent's world alpha.
  const float alpha = p.parent ? p.alpha * p.parent->GetWorldAlpha() : p.alpha;
  return D3DXVECTOR4(p.colour.x, p.colour.y, p.colour.z, alpha);
}

void WriteRibbonVertices(const std::vector<RibbonPoint>& points, const D3DXMATRIX& world,
                         const D3DXVECTOR4& tint, DX_V::PCT2* out) {
  // Fewer than two points write nothing, matching a RibbonVertexCount of 0.
  if (points.size() < 2) return;
  for (size_t i = 0; i < points.size(); ++i) {
    const RibbonPoint& p = points[i];
    if (i > 0) {
      const RibbonPoint& q = points[i - 1];
      const D3DCOLOR mid =
          RibbonColour(tint, (p.r + q.r) / 2, (p.g + q.g) / 2, (p.b + q.b) / 2, (p.a + q.a) / 2);
      // The middle vertex sits halfway between the pair, with their averaged colour.
      Put(*out++, (p.position + q.position) / 2, world, mid, 0.5f);
    }
    // Half the width goes to each side along the normals: a width of 25 puts each edge 12.5 from
    // the line.
    const float h = p.width / 2;
    const D3DCOLOR colour = RibbonColour(tint, p.r, p.g, p.b, p.a);
    Put(*out++, p.position + p.normalB * h, world, colour, 0);
    Put(*out++, p.position + p.normalA * h, world, colour, 1);
  }
}

void WriteRibbonIndices(size_t points, uint16_t base, uint16_t* indices) {
  for (size_t i = 0; i + 1 < points; ++i) {
    // Per segment, b and b+1 are point i's edges, b+2 is the middle, and b+3 and b+4 are point
    // i+1's edges. The four triangles fan around the middle vertex.
    const int b = base + static_cast<int>(3 * i);
    const int triangles[4][3] = {
        {b, b + 3, b + 2}, {b, b + 2, b + 1}, {b + 1, b + 2, b + 4}, {b + 2, b + 3, b + 4}};
    for (const auto& triangle : triangles)
      for (int corner : triangle) *indices++ = static_cast<uint16_t>(corner);
  }
}
