/*
 * Builds ribbon geometry in plain vertex memory. Taper and TaperOver give the width and opacity
 * factors. SetPointColour and SetEdges fill one LinePoint cross-section. The three Build functions
 * set cur's edges in their own way, each by mitre, square to the segment, or from cur's tangent,
 * and then WriteJoin writes four vertices from prev and cur.
 */
#include "particles_classic/lines/line_geometry.h"

#include <cmath>

#include "particles_classic/system/particle_quads.h"
#include "particles_classic/system/particle_system_params.h"

float Taper(float x, const FourPercentParams& taper) {
  const float s = taper.startFraction.ScaledValue();
  const float e = taper.endFraction.ScaledValue();
  const float a = taper.startScale.ScaledValue();
  const float b = taper.endScale.ScaledValue();
  // For example, with s = 0.2 and a = 0.5, x = 0.1 gives 0.5 + 0.5 × 0.5 = 0.75. With s = 0, an x
  // below 0 gives 1.
  if (x < s) return s > 0 ? a + (1 - a) * (x / s) : 1.0f;
  // For example, with e = 0.8 and b = 0, x = 0.9 gives 0.1 / 0.2 = 0.5. With e = 1, an x above 1
  // gives b.
  if (x > e) return e < 1 ? b + (1 - b) * ((1 - x) / (1 - e)) : b;
  return 1.0f;
}

float TaperOver(float x, float length, const FourPercentParams& taper) {
  return length > 0 ? Taper(x / length, taper) : 1.0f;
}

float TexturePeriod(float width, const ParticleSystemParams& block) {
  const float aspect = block.textureSets.empty() ? 1.0f : block.textureSets.front().aspect;
  return width * aspect;
}

void SetPointColour(LinePoint& point, const ParticleSystemParams& block, float alpha) {
  // Red comes from the low byte, green from the next byte and blue from the third byte. The top
  // byte is ignored, because alpha comes from the argument.
  const uint32_t c = block.FirstColour();
  point.red = static_cast<float>(c & 255) / 255.0f;
  point.green = static_cast<float>((c >> 8) & 255) / 255.0f;
  point.blue = static_cast<float>((c >> 16) & 255) / 255.0f;
  point.alpha = alpha;
}

void SetEdges(LinePoint& point, float halfWidth) {
  // The side vector is the tangent turned a quarter turn in the xy plane, so edge A lies on the
  // tangent's left.
  const D3DXVECTOR3 side(-point.tangent.y, point.tangent.x, 0);
  point.edgeA = point.position + halfWidth * side;
  point.edgeB = point.position - halfWidth * side;
  point.edgesSet = 1.0f;
}

namespace {

D3DCOLOR PointColour(const LinePoint& p) {
  return D3DCOLOR_ARGB(ChannelByte(p.alpha), ChannelByte(p.red), ChannelByte(p.green), ChannelByte(p.blue));
}

void Vertex(DX_V::PCT& out, const D3DXVECTOR3& at, D3DCOLOR colour, float u, float v) {
  out.x = at.x;
  out.y = at.y;
  out.z = at.z;
  out.colour = colour;
  out.u = u;
  out.v = v;
}

void WriteJoin(DX_V::PCT* out, const LinePoint& prev, const LinePoint& cur) {
  // Each pair of vertices takes its own point's colour, so colour and alpha blend along the quad.
  const D3DCOLOR c = PointColour(cur);
  const D3DCOLOR p = PointColour(prev);
  Vertex(out[0], cur.edgeA, c, 1, cur.v);
  Vertex(out[1], prev.edgeA, p, 1, prev.v);
  Vertex(out[2], cur.edgeB, c, 0, cur.v);
  Vertex(out[3], prev.edgeB, p, 0, prev.v);
}

}  // namespace

void BuildSegmentQuad(DX_V::PCT* out, const LinePoint& prev, LinePoint& cur, float width) {
  const D3DXVECTOR3 s = cur.position - prev.position;
  const float len = D3DXVec3Length(&s);
  if (len > 0) {
    const D3DXVECTOR3 side(-cur.tangent.y, cur.tangent.x, 0);
    // c is the sine of the angle between the segment and cur's tangent. For example, at 60 degrees
    // across is 0.5, so a width of 8 puts the edges 8 from the centre instead of 4.
    const float c = D3DXVec3Dot(&s, &side) / len;
    // A tangent square to the segment has no mitre to keep; the plain half width stands.
    const float across = std::sqrt(std::fmax(1 - c * c, 0.0f));
    SetEdges(cur, across > 1e-4f ? width * 0.5f / across : width * 0.5f);
  } else {
    // The copy replaces cur's position, colour and v as well as its edges.
    cur = prev;
  }
  WriteJoin(out, prev, cur);
}

void BuildShotSegmentQuad(DX_V::PCT* out, const LinePoint& prev, LinePoint& cur, float width) {
  const D3DXVECTOR3 s = cur.position - prev.position;
  const float len = D3DXVec3Length(&s);
  if (len > 0) {
    // The segment's own direction replaces cur's tangent, so the edges are square to the segment.
    cur.tangent = s / len;
    SetEdges(cur, width * 0.5f);
  } else {
    cur = prev;
  }
  WriteJoin(out, prev, cur);
}

void BuildShotEndQuad(DX_V::PCT* out, const LinePoint& prev, LinePoint& cur, float width) {
  // The segment's length is not checked here, so a zero-length end still keeps cur's own position
  // and colour.
  SetEdges(cur, width * 0.5f);
  WriteJoin(out, prev, cur);
}
