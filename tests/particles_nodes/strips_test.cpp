#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "node_fixtures.h"
#include "particles_nodes/nodes/line_node.h"
#include "particles_nodes/nodes/line_ribbon.h"
#include "particles_nodes/nodes/trace_node.h"
#include "player/render/strip_builder.h"

namespace {

// ---- trace strips

struct Strip {
  std::vector<StripPoint> points;
  std::vector<StripSide> sides;
  std::vector<DX_V::PCT2> vertices;
  std::vector<uint16_t> indices;
};

// A strip through `centres` of half width `w`, point i coloured i.
Strip BuildStrip(const std::vector<D3DXVECTOR3>& centres, float w = 1) {
  Strip s;
  for (size_t i = 0; i < centres.size(); ++i)
    s.points.push_back({centres[i], w, static_cast<D3DCOLOR>(i), 0});
  s.sides.resize(centres.size());
  MakeStripSides(s.points.data(), s.points.size(), s.sides.data());
  const size_t k = centres.size();
  s.vertices.resize(k < 2 ? 0 : 4 * k);
  s.indices.resize(k < 2 ? 0 : 15 * (k - 1));
  WriteStripVertices(s.points.data(), s.sides.data(), 0, k, s.vertices.data());
  WriteStripIndices(s.sides.data(), 0, k, 0, s.indices.data());
  return s;
}

D3DXVECTOR3 At(const DX_V::PCT2& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, int line = __builtin_LINE()) {
  SCOPED_TRACE(line);
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TraceStripTest, ARightTurnMitresItsInnerCornerAndBevelsItsOuter) {
  // Along +x, then down: the inner side is below the first segment.
  const Strip s = BuildStrip({{0, 0, 0}, {10, 0, 0}, {10, -10, 0}}, 2);
  ASSERT_EQ(s.vertices.size(), 12u);
  ASSERT_EQ(s.indices.size(), 30u);  // 10 triangles
  for (const StripSide& side : s.sides) EXPECT_EQ(side.flag, 1);
  // The ends use their one normal: mitre and both edges along it.
  ExpectNear(At(s.vertices[0]), {0, -2, 0});
  ExpectNear(At(s.vertices[1]), {0, 0, 0});
  ExpectNear(At(s.vertices[2]), {0, 2, 0});
  ExpectNear(At(s.vertices[3]), {0, 2, 0});
  // The turn: the inner corner where both inner edges meet, the outer edges apart.
  ExpectNear(At(s.vertices[4]), {8, -2, 0});
  ExpectNear(At(s.vertices[5]), {10, 0, 0});
  ExpectNear(At(s.vertices[6]), {10, 2, 0});
  ExpectNear(At(s.vertices[7]), {12, 0, 0});
  ExpectNear(At(s.vertices[11]), {12, -10, 0});
  const float u[4] = {0, 0.5f, 1, 1};
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(s.vertices[i].u, u[i % 4]);
    EXPECT_EQ(s.vertices[i].u2, s.vertices[i].u);
    EXPECT_EQ(s.vertices[i].colour, i / 4);
  }
  const std::vector<uint16_t> first = {0, 4, 5, 0, 1, 5, 1, 5, 6, 1, 3, 6, 6, 5, 7};
  EXPECT_EQ(std::vector<uint16_t>(s.indices.begin(), s.indices.begin() + 15), first);
}

TEST(TraceStripTest, JointCases) {
  struct Case {
    const char* what;
    std::vector<D3DXVECTOR3> centres;
    D3DXVECTOR3 corner;  // vertex 0 of point 1, half width 1
    D3DXVECTOR3 in;      // vertex 2 of point 1
    int flag;
  };
  const Case cases[] = {
      {"straight", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {5, -1, 0}, {5, 1, 0}, 1},
      {"a left turn negates all three", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {9, 1, 0}, {10, -1, 0}, 0},
      // Nearly folding back: the mitre would reach far out and is held to 4 half widths.
      {"a sharp turn", {{0, 0, 0}, {10, 0, 0}, {0, -0.1f, 0}}, {10 - 4, -0.02f, 0}, {10, 1, 0}, 1},
      // The head on the last fixed point: the zero segment keeps the normal before it.
      {"a zero-length segment", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}}, {10, -1, 0}, {10, 1, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Strip s = BuildStrip(c.centres);
    EXPECT_EQ(s.sides[1].flag, c.flag);
    EXPECT_NEAR(At(s.vertices[4]).x, c.corner.x, 0.01f);
    EXPECT_NEAR(At(s.vertices[4]).y, c.corner.y, 0.01f);
    ExpectNear(At(s.vertices[6]), c.in);
    for (const DX_V::PCT2& v : s.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
  // Both ends at one place: no normal to take, nothing undefined.
  const Strip born = BuildStrip({{3, 4, 0}, {3, 4, 0}});
  ExpectNear(At(born.vertices[0]), {3, 3, 0});
  ExpectNear(At(born.vertices[6]), {3, 5, 0});
}

TEST(TraceStripTest, SidesThatDifferTurnTheirSegmentOnly) {
  // Straight, then a left turn at point 2, straight at 3: flags 1 1 0 0 1.
  const Strip s = BuildStrip({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 20, 0}});
  std::vector<int> flags;
  for (const StripSide& side : s.sides) flags.push_back(side.flag);
  // Point 3 lies on a straight run after the turn: its neighbours do not cross.
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 0, 1, 1}));
  for (int segment = 0; segment < 4; ++segment) {
    SCOPED_TRACE(segment);
    const int c = 4 * segment;
    const bool turned = flags[segment] != flags[segment + 1];
    EXPECT_EQ(s.indices[15 * segment + 1], c + (turned ? 6 : 4));
    EXPECT_EQ(s.indices[15 * segment + 8], c + (turned ? 4 : 6));
  }
}

TEST(TraceStripTest, AZigZagFoldsNoTriangle) {
  // Each side triangle of a segment stays on one side of the segment's centre line.
  const Strip s = BuildStrip({{0, 0, 0}, {10, 5, 0}, {20, -5, 0}, {30, 5, 0}, {40, -5, 0}, {50, 0, 0}}, 1.5f);
  for (size_t segment = 0; segment + 1 < s.points.size(); ++segment) {
    const D3DXVECTOR3 a = s.points[segment].centre, b = s.points[segment + 1].centre;
    for (int t = 0; t < 4; ++t) {
      float low = 0, high = 0;
      for (int k = 0; k < 3; ++k) {
        const D3DXVECTOR3 p = At(s.vertices[s.indices[15 * segment + 3 * t + k]]);
        const float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        low = std::min(low, side);
        high = std::max(high, side);
      }
      EXPECT_FALSE(low < -1e-3f && high > 1e-3f) << "segment " << segment << " triangle " << t;
    }
  }
}

TEST(TraceStripTest, PiecesFillBuffersOfSixteenBitIndices) {
  struct Piece {
    size_t buffer, strip, first, count;
  };
  const auto pack = [](std::vector<size_t> strips) {
    std::vector<Piece> pieces;
    const size_t buffers = PackStripPieces(
        strips.size(), [&](size_t s) { return strips[s]; },
        [&](size_t b, size_t s, size_t f, size_t c) {
          pieces.push_back({b, s, f, c});
        });
    return std::make_pair(buffers, pieces);
  };
  // Strips of one point take nothing; 16,000 + 384 points fill one buffer exactly.
  auto [buffers, pieces] = pack({1, 16000, 384, 0, 2});
  EXPECT_EQ(buffers, 2u);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].buffer, 0u);
  EXPECT_EQ(pieces[2].buffer, 1u);
  EXPECT_EQ(pieces[2].strip, 4u);
  // A strip longer than a buffer goes on in the next, from its piece's last point.
  std::tie(buffers, pieces) = pack({40000});
  EXPECT_EQ(buffers, 3u);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].count, kMaxStripPoints);
  EXPECT_EQ(pieces[1].first, kMaxStripPoints - 1);
  EXPECT_EQ(pieces[2].first + pieces[2].count, 40000u);
  EXPECT_EQ(pack({}).first, 0u);
}

TEST(TraceStripTest, TraceColourBytes) {
  EXPECT_EQ(TraceVertexColour(0x0000FF, 1.0f), 0xFFFF0000u);
  EXPECT_EQ(TraceVertexColour(0x336699, 0.5f), 0x7F996633u);
  EXPECT_EQ(TraceVertexColour(0xFFFFFF, 7.0f), 0xFFFFFFFFu);
  EXPECT_EQ(TraceVertexColour(0xFFFFFF, -1.0f), 0x00FFFFFFu);
}

// ---- line ribbons

TEST(LineRibbonTest, KeysOfBothGraphsWalkTogether) {
  LineRibbonParams ribbon;
  ribbon.length.Set(100);
  ribbon.width.base.Set(20);
  ribbon.transparency.base.Set(50);  // alpha 0.5
  // Key 0 of each is passed over; the width's key comes first at equal x; keys at or past
  // the end are left out.
  ribbon.width.graph.SetGraph(LineGraph({{0, 9}, {30, 2}, {60, 3}, {100, 4}}));
  ribbon.transparency.graph.SetGraph(LineGraph({{0, 1}, {30, 0.5f}, {50, 0.25f}, {120, 0}}));
  std::vector<RibbonPoint> points;
  ribbon.MakePoints(points);
  EXPECT_EQ(ribbon.PointCount(), points.size());
  struct Expected {
    float x, width, alpha;
  };
  // Without spread every random factor is 1; the graphs interpolate between their keys.
  const Expected expected[] = {{0, 180, 0.5f},
                               {30, 40, 0.25f},
                               {30, 40, 0.25f},
                               {50, 20 * 2 + 20 * (1.0f / 30) * 20, 0.125f},
                               {60, 60, 0.5f * (0.25f - 0.25f * 10 / 70)},
                               {100, 80, 0.5f * (0.25f - 0.25f * 50 / 70)}};
  ASSERT_EQ(points.size(), std::size(expected));
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(points[i].position.x, expected[i].x);
    EXPECT_FLOAT_EQ(points[i].t, expected[i].x / 100);
    EXPECT_NEAR(points[i].width, expected[i].width, 1e-3f);
    EXPECT_NEAR(points[i].a, expected[i].alpha, 1e-5f);
    EXPECT_EQ(points[i].normalA, D3DXVECTOR3(0, -1, 0));
    EXPECT_EQ(points[i].normalB, D3DXVECTOR3(0, 1, 0));
  }
  // No keys below the end: the two end points; no length: every point at the start.
  ribbon.width.graph.SetGraph(LineGraph({{0, 1}, {100, 1}}));
  ribbon.transparency.graph.SetGraph(LineGraph({{0, 1}}));
  ribbon.MakePoints(points);
  EXPECT_EQ(points.size(), 2u);
  ribbon.length.Set(0);
  ribbon.width.graph.SetGraph(LineGraph({{0, 1}, {0.5f, 1}, {1, 1}}));
  ribbon.MakePoints(points);
  ASSERT_EQ(points.size(), 2u);
  for (const RibbonPoint& p : points) EXPECT_EQ(p.position, D3DXVECTOR3(0, 0, 0));
}

// With spreads each key's point draws the other graph's factor, in key order; at equal x the
// width's key comes first.
TEST(LineRibbonTest, KeysAtEqualXDrawTheirSpreadsWidthFirst) {
  LineRibbonParams ribbon;
  ribbon.length.Set(100);
  ribbon.width.base.Set(20);
  ribbon.width.spread.Set(20);         // U between 0.8 and 1
  ribbon.transparency.spread.Set(60);  // U between 0.4 and 1
  ribbon.width.graph.SetGraph(LineGraph({{0, 1}, {40, 3}, {100, 3}}));
  ribbon.transparency.graph.SetGraph(LineGraph({{0, 1}, {40, 0.5f}, {100, 0.5f}}));
  srand(23);
  const float u1 = rand() / 32767.0f, u2 = rand() / 32767.0f, u3 = rand() / 32767.0f, u4 = rand() / 32767.0f;
  srand(23);
  std::vector<RibbonPoint> points;
  ribbon.MakePoints(points);
  ASSERT_EQ(points.size(), 4u);
  const auto spread = [](float u, float floor) { return u * (1 - floor) + floor; };
  // The width's key: its width, and the transparency graph x the first draw.
  EXPECT_FLOAT_EQ(points[1].width, 60);
  EXPECT_FLOAT_EQ(points[1].a, 0.5f * spread(u1, 0.4f));
  // The transparency's key: its alpha, and the width graph x the second draw.
  EXPECT_FLOAT_EQ(points[2].a, 0.5f);
  EXPECT_FLOAT_EQ(points[2].width, 60 * spread(u2, 0.8f));
  // The end: width, then transparency.
  EXPECT_FLOAT_EQ(points[3].width, 60 * spread(u3, 0.8f));
  EXPECT_FLOAT_EQ(points[3].a, 0.5f * spread(u4, 0.4f));
}

TEST(LineRibbonTest, VerticesAndIndicesOfARibbon) {
  std::vector<RibbonPoint> points(3);
  points[1].position = D3DXVECTOR3(10, 0, 0);
  points[2].position = D3DXVECTOR3(30, 0, 0);
  points[0].width = 4;
  points[1].width = 2;
  points[2].width = 6;
  points[0].a = 1;
  points[1].a = 0.5f;
  points[2].r = 0;
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 100, 200, 0);
  std::vector<DX_V::PCT2> v(RibbonVertexCount(3));
  std::vector<uint16_t> idx(3 * RibbonTriangleCount(3));
  ASSERT_EQ(v.size(), 8u);
  ASSERT_EQ(idx.size(), 24u);
  WriteRibbonVertices(points, world, D3DXVECTOR4(1, 0.5f, 2, 1), v.data());
  WriteRibbonIndices(3, 5, idx.data());
  // Edge B then edge A per point, a middle vertex before each later point.
  ExpectNear(At(v[0]), {100, 202, 0});
  ExpectNear(At(v[1]), {100, 198, 0});
  ExpectNear(At(v[2]), {105, 200, 0});
  ExpectNear(At(v[3]), {110, 201, 0});
  ExpectNear(At(v[4]), {110, 199, 0});
  ExpectNear(At(v[5]), {120, 200, 0});
  ExpectNear(At(v[7]), {130, 197, 0});
  EXPECT_EQ(v[0].u, 0);
  EXPECT_EQ(v[1].u, 1);
  EXPECT_EQ(v[2].u, 0.5f);
  // Green halved, blue saturating; the middle averages its two points.
  EXPECT_EQ(v[0].colour, 0xFFFF7FFFu);
  EXPECT_EQ(v[2].colour, 0xBFFF7FFFu);
  EXPECT_EQ(v[3].colour, 0x7FFF7FFFu);
  EXPECT_EQ(v[6].colour, 0xFF007FFFu);
  EXPECT_EQ(v[5].colour, 0xBF7F7FFFu);
  const std::vector<uint16_t> expected = {5, 8,  7,  5, 7,  6, 6, 7,  9,  7,  8,  9,
                                          8, 11, 10, 8, 10, 9, 9, 10, 12, 10, 11, 12};
  EXPECT_EQ(idx, expected);
  // Too few points: nothing.
  EXPECT_EQ(RibbonVertexCount(1), 0u);
  EXPECT_EQ(RibbonTriangleCount(1), 0u);
}

TEST(LineRibbonTest, AnchorShiftsTheRibbonAlongItsParticle) {
  QXI_PtclSysNode_Line line;
  ASSERT_EQ(line.ribbons.size(), 1u);
  line.ribbons[0].length.Set(100);
  auto parent = DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(0, 0, 0)));
  PtclSysParticle p(D3DXVECTOR3(50, 20, 0));
  p.Update(0);
  for (const auto& [anchor, startX] : {std::pair{0u, 50.0f}, {100u, -50.0f}, {50u, 0.0f}}) {
    SCOPED_TRACE(anchor);
    line.anchor.Set(anchor);
    const D3DXMATRIX m = line.RibbonMatrix(p);
    D3DXVECTOR3 start, end;
    const D3DXVECTOR3 s(0, 0, 0), e(100, 0, 0);
    D3DXVec3TransformCoord(&start, &s, &m);
    D3DXVec3TransformCoord(&end, &e, &m);
    ExpectNear(start, {startX, 20, 0});
    ExpectNear(end, {startX + 100, 20, 0});
  }
  // The shift runs along the particle's own x axis: turned a quarter, along y.
  D3DXMatrixRotationZ(&p.rotation, D3DX_PI / 2);
  line.anchor.Set(100);
  const D3DXMATRIX turned = line.RibbonMatrix(p);
  D3DXVECTOR3 start, end;
  const D3DXVECTOR3 s(0, 0, 0), e(100, 0, 0);
  D3DXVec3TransformCoord(&start, &s, &turned);
  D3DXVec3TransformCoord(&end, &e, &turned);
  ExpectNear(start, {50, -80, 0});
  ExpectNear(end, {50, 20, 0});
  // Half the particle's alpha under a parent of half: a quarter.
  parent->alpha = 0.5f;
  p.alpha = 0.5f;
  p.colour = D3DXVECTOR3(0.1f, 0.2f, 0.3f);
  EXPECT_EQ(RibbonTint(p), D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.5f));
  p.parent = parent;
  EXPECT_FLOAT_EQ(RibbonTint(p).w, 0.25f);
}

}  // namespace
