/*
 * Checks RippleSurface: sizing its grid to fit sixteen-bit indices, mapping parameters to values,
 * its refraction table, drops, steps of the height and velocity field, the vertices and indices it
 * writes, and which row pairs it draws. Each cell is a D3DXVECTOR2: vertices and normals take its
 * x as the height, and drops and steps change its y as the velocity. StepOnce and
 * ExpectVerticesOneAtATime restate the rules one cell or vertex at a time, and the tests require
 * Step and WriteVertices to match them on grids of every width modulo four. Each test calls Build
 * first, which sets the grid size that the other calls use.
 */
#include "effects/lights/ripple_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace {

TEST(RippleSurfaceTest, TheGridFitsSixteenBitIndices) {
  struct Case {
    float k;
    unsigned int extent, rows;
    int width, height;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Every size found keeps width × height within kMaxCells: 512 × 128 = 65,536, 384 × 170 =
  // 65,280, 120 × 546 = 65,520 and 4 × 16,384 = 65,536.
  const Case cases[] = {
      {1.0f, 0, 0, 512, 128},    // 3,840 x 128 narrowed
      {0.75f, 0, 0, 384, 170},   // 5,120 x 170 narrowed
      {nan, 0, 0, 512, 128},     // counts as 1
      {0.0f, 0, 0, 512, 128},    //
      {-2.0f, 0, 0, 512, 128},   //
      {inf, 0, 0, 512, 128},     //
      {1e30f, 0, 0, 4, 4},       // no width left: the least grid
      {1e-30f, 0, 0, 120, 546},  // a huge width is capped before its rows are figured
      {1.0f, 4000000000u, 0, 4, 16384},
      {1.0f, 0, 4000000000u, 4, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << ", extent " << c.extent << ", rows " << c.rows);
    // A NaN, zero, negative or infinite k gives the grid of k 1; an extent or row count of four
    // billion still ends at 4 × 16,384.
    const RippleSurface::GridSize g = RippleSurface::FitGrid(c.k, c.extent, c.rows);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    // int64_t keeps the product from overflowing int before the comparison.
    EXPECT_LE(int64_t{g.width} * g.height, RippleSurface::kMaxCells);
  }
}

TEST(RippleSurfaceTest, SurfaceValuesFollowTheParameters) {
  EXPECT_FLOAT_EQ(RippleSurface::DropStrength(50), 0.45f);
  // Damping's distance from 1 shrinks tenfold for every 50: 0.1 at 0, 0.01 at 50, 0.001 at 100.
  EXPECT_FLOAT_EQ(RippleSurface::Damping(0), 0.9f);
  EXPECT_FLOAT_EQ(RippleSurface::Damping(50), 0.99f);
  EXPECT_FLOAT_EQ(RippleSurface::Damping(100), 0.999f);
  EXPECT_FLOAT_EQ(RippleSurface::HeightScale(50), 2.0f);
  EXPECT_FLOAT_EQ(RippleSurface::RefractionDepth(20), 0.2f);
}

TEST(RippleSurfaceTest, RefractionTableEnds) {
  // Entries 0 to 255 each hold a bend and a scale for the refracted ray, and a colour in which
  // only the top byte is set.
  const auto& table = RippleSurface::RefractionTable();
  EXPECT_NEAR(table[0].bend, 0.8814f, 1e-4f);
  EXPECT_NEAR(table[0].scale, -0.7502f, 1e-4f);
  // The alphas fit (255 - i)³ >> 16 in the top byte: 255³ >> 16 = 253 at index 0, 127³ >> 16 = 31
  // at 128, and 0 at 255.
  EXPECT_EQ(table[0].alpha, 253u << 24);
  EXPECT_NEAR(table[255].bend, 0.3340f, 1e-4f);
  EXPECT_EQ(table[255].alpha, 0u);
  EXPECT_EQ(table[128].alpha, static_cast<uint32_t>(127 * 127 * 127 >> 16) << 24);
}

TEST(RippleSurfaceTest, ADropPushesItsNeighbourhoodDown) {
  RippleSurface surface;
  surface.dropStrength = 0.8f;
  for (int seed = 1; seed <= 20; ++seed) {
    // Each seed reseeds std::rand before the rebuild, so the drop may land elsewhere for each
    // seed, while the checks below must hold wherever it lands.
    std::srand(seed);
    // Rebuilding each time keeps one drop's velocities from adding to the next; the sum check
    // depends on it.
    surface.Build({4, 4}, 1.0f);
    surface.Drop();
    float sum = 0.0f, deepest = 0.0f;
    int deepRow = -1, deepColumn = -1;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        const float v = surface.Cell(r, c).y;
        sum += v;
        if (v < deepest) deepest = v, deepRow = r, deepColumn = c;
      }
    // The drop's velocities sum to minus the strength, and the deepest cell holds a quarter of it,
    // 0.2 of 0.8, never on the border of the 4 x 4 grid.
    EXPECT_NEAR(sum, -0.8f, 1e-6f) << "the weights add up to the strength";
    EXPECT_FLOAT_EQ(deepest, -0.2f);
    EXPECT_GE(deepColumn, 1);
    EXPECT_LE(deepColumn, 2);
    EXPECT_GE(deepRow, 1);
    EXPECT_LE(deepRow, 2);
  }
}

TEST(RippleSurfaceTest, StepsSpreadARingWithoutDrifting) {
  RippleSurface surface;
  surface.Build({16, 16}, 1.0f);
  // A step of an all-zero grid must leave every height at exactly 0.
  surface.Step();
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) ASSERT_EQ(surface.HeightAt(r, c), 0.0f) << "a calm surface stays calm";

  // This sets a velocity of -1 at the middle, not a height: one step moves the centre down, and
  // the cells next to it further down than those five cells away.
  surface.Cell(8, 8).y = -1.0f;
  surface.Step();
  EXPECT_LT(surface.HeightAt(8, 8), 0.0f);
  EXPECT_LT(surface.HeightAt(8, 9), surface.HeightAt(8, 13)) << "the dip spreads";
  EXPECT_LT(surface.HeightAt(9, 9), surface.HeightAt(13, 13));
  for (int i = 0; i < 50; ++i) surface.Step();
  float sum = 0.0f;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) sum += surface.HeightAt(r, c);
  // After 50 more steps the heights average to 0, each step taking the mean out.
  EXPECT_NEAR(sum / 256.0f, 0.0f, 1e-3f) << "the mean is taken out";
}

TEST(RippleSurfaceTest, VerticesSpanTheSurfaceWithCyclicNormals) {
  RippleSurface surface;
  // A 6 x 4 grid with a size of 2 spans x from -15 to 15 in steps of 6, and z from -1 to 1 in
  // steps of 2 / 3; vertex 23 is the last one, in row 3 and column 5.
  surface.Build({6, 4}, 2.0f);
  // With no depth, t is 0 and u = x / width + 0.5, so the first vertex gets u = -15 / 30 + 0.5 = 0
  // and the last gets v = 1 / 2 + 0.5 = 1.
  surface.refractionDepth = 0.0f;
  std::vector<DX_V::PNCT> v(surface.VertexCount());
  surface.WriteVertices(v.data(), D3DXVECTOR3(0, 120, 0));
  EXPECT_FLOAT_EQ(v[0].x, -15.0f);
  EXPECT_FLOAT_EQ(v[0].z, -1.0f);
  EXPECT_FLOAT_EQ(v[23].x, 15.0f);
  EXPECT_FLOAT_EQ(v[23].z, 1.0f);
  EXPECT_FLOAT_EQ(v[1].x, -9.0f);
  EXPECT_FLOAT_EQ(v[6].z, -1.0f + 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(v[0].ny, 1.0f);
  EXPECT_FLOAT_EQ(v[0].u, 0.0f) << "no depth: the picture straight through";
  EXPECT_FLOAT_EQ(v[23].v, 1.0f);

  // A raised cell in column 0 tilts the last column's normals too.
  surface.Cell(1, 0).x = 1.0f;
  surface.WriteVertices(v.data(), D3DXVECTOR3(0, 120, 0));
  // Normals take neighbours cyclically: column 5's right-hand neighbour is column 0, raised to 1,
  // so its nx (left heights minus right) is negative.
  EXPECT_LT(v[1 * 6 + 5].nx, 0.0f) << "column 0 is after the last";
  // Column 1's left neighbour is column 0, so nx turns positive; row 1 lies above row 2, so row
  // 2's nz does too.
  EXPECT_GT(v[1 * 6 + 1].nx, 0.0f) << "column 0 is before column 1";
  EXPECT_GT(v[2 * 6 + 0].nz, 0.0f) << "row 1 is before row 2";
  // Column 3's neighbours, columns 2 and 4, are flat, so its nx stays 0.
  EXPECT_FLOAT_EQ(v[1 * 6 + 3].nx, 0.0f);
  for (const DX_V::PNCT& vertex : v) {
    ASSERT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
    // The colour's low 24 bits are zero, leaving only the table's alpha.
    ASSERT_EQ(vertex.colour & 0x00FFFFFFu, 0u) << "black";
  }
}

// ---- against one cell at a time, as the light's rules give it -----------------------------

// A 12 x 8 grid: four cells at a time in the middle of a row, one at a time before and after.
// Every cell its own height and velocity.
void Ruffle(RippleSurface& surface, RippleSurface::GridSize size = {12, 8}) {
  // Heights up to 0.4 and velocities up to 0.2 vary with both row and column, so a slip in row or
  // column indexing changes the results.
  surface.Build(size, 3.0f);
  for (int r = 0; r < size.height; ++r)
    for (int c = 0; c < size.width; ++c)
      surface.Cell(r, c) =
          D3DXVECTOR2(std::sin(0.7f * r + 1.3f * c) * 0.4f, std::cos(1.1f * r - 0.5f * c) * 0.2f);
}

// Sub-steps 1 to 3 of a frame, once, cell by cell in row order.
void StepOnce(std::vector<D3DXVECTOR2>& cells, int w, int h, float damping, float heightScale) {
  // Heights are read through x from the same vector, but none is written until the second loop, so
  // every target uses the heights from before this sub-step.
  const auto x = [&](int r, int c) { return cells[r * w + c].x; };
  float sum = 0.0f;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      D3DXVECTOR2& cell = cells[r * w + c];
      // Border cells are zeroed, height and velocity, as they are visited: cells visited after a
      // border cell read its height as 0, and those visited before it read its old height.
      if (r == 0 || c == 0 || r == h - 1 || c == w - 1) {
        cell = D3DXVECTOR2(0, 0);
        continue;
      }
      // Diagonal neighbours weigh 1/12 and side neighbours 1/6; the eight weights add up to 1, so
      // the target is a weighted mean of the eight heights.
      const float target = (x(r - 1, c - 1) + x(r - 1, c + 1) + x(r + 1, c - 1) + x(r + 1, c + 1)) / 12.0f +
                           (x(r - 1, c) + x(r + 1, c) + x(r, c - 1) + x(r, c + 1)) / 6.0f;
      // The velocity moves a quarter of the way from the height towards that mean, on top of the
      // damped old velocity.
      cell.y = (target - cell.x) * 0.25f + damping * cell.y;
      // Only inner cells are summed, each as its old height plus its new velocity, but the sum is
      // divided by the count of every cell.
      sum += cell.x + cell.y;
    }
  const float mean = sum / static_cast<float>(cells.size());
  // Every cell, border included, advances by its velocity times heightScale less that mean, so
  // border heights end at minus the mean.
  for (D3DXVECTOR2& cell : cells) cell.x = cell.x + cell.y * heightScale - mean;
}

TEST(RippleSurfaceTest, StepsAsOneCellAtATimeWould) {
  RippleSurface surface;
  Ruffle(surface);
  surface.damping = 0.95f;
  surface.heightScale = 1.5f;
  std::vector<D3DXVECTOR2> expected;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 12; ++c) expected.push_back(surface.Cell(r, c));
  for (int frame = 0; frame < 3; ++frame) {
    surface.Step();
    // One Step of the surface equals four of these sub-step passes.
    for (int pass = 0; pass < 4; ++pass) StepOnce(expected, 12, 8, 0.95f, 1.5f);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << ", row " << r << ", column " << c);
        // The mean is summed in another order: within a rounding.
        ASSERT_NEAR(surface.Cell(r, c).x, expected[r * 12 + c].x, 1e-6f);
        ASSERT_NEAR(surface.Cell(r, c).y, expected[r * 12 + c].y, 1e-6f);
      }
  }
}

// Every vertex of `surface`, written with refraction depth d from `eye`, against the rules
// taken one vertex at a time; nothing is written past the last vertex.
void ExpectVerticesOneAtATime(const RippleSurface& surface, const D3DXVECTOR3& eye, float d) {
  // Four extra vertices filled with a value that no vertex gets show whether WriteVertices writes
  // past VertexCount.
  constexpr float kUntouched = -12345.0f;
  std::vector<DX_V::PNCT> v(surface.VertexCount() + 4);
  for (DX_V::PNCT& vertex : v) vertex.x = kUntouched;
  surface.WriteVertices(v.data(), eye);
  for (size_t i = surface.VertexCount(); i < v.size(); ++i) EXPECT_EQ(v[i].x, kUntouched) << "past the grid";
  const auto& table = RippleSurface::RefractionTable();
  const int w = surface.GridWidth(), h = surface.GridHeight();
  const float ws = surface.Width(), hs = surface.Height();
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
      // Heights wrap both ways, so row -1 is the last row and column w is the first.
      const auto H = [&](int row, int column) { return surface.HeightAt((row + h) % h, (column + w) % w); };
      // Positions are spread evenly from -Width / 2 to Width / 2 and from -Height / 2 to Height /
      // 2, with the height as y.
      const D3DXVECTOR3 p(-ws / 2 + c * ws / (w - 1), H(r, c), -hs / 2 + r * hs / (h - 1));
      // Each normal sets the three heights left of the cell against the three on its right, and
      // the row above against the row below, with y fixed at 1 before normalising.
      D3DXVECTOR3 n(
          H(r - 1, c - 1) + H(r, c - 1) + H(r + 1, c - 1) - H(r - 1, c + 1) - H(r, c + 1) - H(r + 1, c + 1),
          1.0f,
          H(r - 1, c - 1) + H(r - 1, c) + H(r - 1, c + 1) - H(r + 1, c - 1) - H(r + 1, c) - H(r + 1, c + 1));
      D3DXVec3Normalize(&n, &n);
      D3DXVECTOR3 e = eye - p;
      D3DXVec3Normalize(&e, &e);
      // n · e is scaled by 255 and rounded to choose one of the table's entries.
      const auto& entry = table[static_cast<int>(std::round(255.0f * D3DXVec3Dot(&n, &e)))];
      const D3DXVECTOR3 ray = (entry.bend * n + e) * entry.scale;
      const D3DXVECTOR3 q = p - D3DXVECTOR3(0, 20, 0);
      const float b = 2 * D3DXVec3Dot(&ray, &q);
      // t is the larger root of t² + b·t + (q·q - 1225) = 0, where q + t·ray meets the sphere of
      // squared radius 1225 around (0, 20, 0) if the ray has unit length; it is then scaled by the
      // depth d.
      const float t = (std::sqrt(b * b - 4 * (D3DXVec3Dot(&q, &q) - 1225)) - b) * 0.5f * d;
      const DX_V::PNCT& got = v[r * w + c];
      const float expected[] = {p.x,
                                p.y,
                                p.z,
                                n.x,
                                n.y,
                                n.z,
                                (p.x + ray.x * t) / ws * (1 - 0.05f * d) + 0.5f,
                                (p.z + ray.z * t) / hs * (1 - 0.05f * d) + 0.5f};
      const float written[] = {got.x, got.y, got.z, got.nx, got.ny, got.nz, got.u, got.v};
      for (int i = 0; i < 8; ++i) EXPECT_NEAR(written[i], expected[i], 1e-5f) << "field " << i;
      EXPECT_EQ(got.colour, entry.alpha);
    }
}

TEST(RippleSurfaceTest, WritesEachVertexAsOneAtATimeWould) {
  RippleSurface surface;
  Ruffle(surface);
  // The depth is set on the surface and passed as d, so both sides refract with 0.6.
  surface.refractionDepth = 0.6f;
  ExpectVerticesOneAtATime(surface, D3DXVECTOR3(1.5f, 110.0f, -2.0f), 0.6f);
}

// A frame's sub-steps share the walks over the grid, each height update a row ahead of the
// next sweep; rows of every width modulo four, and rings started at the first and last
// rows, for several frames.
TEST(RippleSurfaceTest, StepsAndWritesAnyGridAsOneCellAtATimeWould) {
  // Widths 10, 14, 6, 4, 16, 9, 5, 13 and 7 cover every remainder modulo four, with heights down
  // to 4.
  const RippleSurface::GridSize sizes[] = {{10, 6}, {14, 4}, {6, 10}, {4, 8}, {16, 6},
                                           {9, 6},  {5, 5},  {13, 4}, {7, 5}};
  for (const RippleSurface::GridSize size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    RippleSurface surface;
    Ruffle(surface, size);
    surface.damping = 0.97f;
    surface.heightScale = 1.25f;
    surface.refractionDepth = 0.4f;
    const int w = size.width, h = size.height;
    // Velocity kicks go next to both ends of the first two and last two rows; those on the border
    // rows are zeroed by the first sub-step, and those one row in must still spread correctly.
    for (const int r : {0, 1, h - 2, h - 1}) {
      surface.Cell(r, 1).y -= 0.3f;
      surface.Cell(r, w - 2).y -= 0.2f;
    }
    std::vector<D3DXVECTOR2> expected;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) expected.push_back(surface.Cell(r, c));
    for (int frame = 0; frame < 4; ++frame) {
      surface.Step();
      for (int pass = 0; pass < 4; ++pass) StepOnce(expected, w, h, 0.97f, 1.25f);
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
          SCOPED_TRACE(testing::Message() << "frame " << frame << ", row " << r << ", column " << c);
          ASSERT_NEAR(surface.Cell(r, c).x, expected[r * w + c].x, 1e-6f);
          ASSERT_NEAR(surface.Cell(r, c).y, expected[r * w + c].y, 1e-6f);
        }
      // Vertices are checked after every frame, against the heights that frame left.
      ExpectVerticesOneAtATime(surface, D3DXVECTOR3(-2.0f, 115.0f, 1.0f), 0.4f);
    }
  }
}

TEST(RippleSurfaceTest, RaysThatMissTheSphereStayFinite) {
  RippleSurface surface;
  surface.Build({4, 4}, 200.0f);  // corners far outside the sphere
  std::vector<DX_V::PNCT> v(surface.VertexCount());
  surface.WriteVertices(v.data(), D3DXVECTOR3(0, 120, 0));
  // A ray that misses has no real root, yet u and v must still be finite.
  for (const DX_V::PNCT& vertex : v) ASSERT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
}

TEST(RippleSurfaceTest, OneStripSnakesThroughTheGrid) {
  RippleSurface surface;
  surface.Build({4, 4}, 1.0f);
  // (h - 1) × 2w = 3 × 8 = 24 indices.
  ASSERT_EQ(surface.IndexCount(), 24u);
  std::vector<uint16_t> indices(surface.IndexCount());
  surface.WriteIndices(indices.data());
  // Each row pair is walked in turn, right to left every second time, and each run starts with the
  // last index of the run before, so 7 and 8 repeat at the turns and the strip never jumps.
  const std::vector<uint16_t> expected = {0, 4, 1, 5, 2, 6,  3, 7,  7,  11, 6,  10,
                                          5, 9, 4, 8, 8, 12, 9, 13, 10, 14, 11, 15};
  EXPECT_EQ(indices, expected);
}

// Nine rows over a viewport: under the light's chain (clip y = -2 z), row r of a surface one
// unit high lies at screen y = (r / 8) x the viewport's height, shifted by the transform.
TEST(RippleSurfaceTest, OnlyPairsAcrossAPixelCentreAreDrawn) {
  RippleSurface surface;
  // Nine rows make eight pairs; a run (first, last) names an inclusive range of pairs, pair i
  // lying between rows i and i + 1.
  surface.Build({4, 9}, 1.0f);
  using Runs = std::vector<std::pair<int, int>>;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    UINT height;
    float shift, tilt, perspective;
    Runs runs;
  };
  const Case cases[] = {
      {"rows a quarter pixel apart: those at 0, 1 and 2 keep both pairs beside them",
       2,
       0,
       0,
       0,
       {{0, 0}, {3, 4}, {7, 7}}},
      {"rows on pixel centres", 8, 0, 0, 0, {{0, 7}}},
      {"rows shifted an eighth of a pixel", 2, 0.125f, 0, 0, {{0, 0}, {4, 4}}},
      {"x moving the rows by up to 0.3 pixels", 2, 0, 0.02f, 0, {{0, 7}}},
      {"a perspective transform", 2, 0, 0, 1, {{0, 7}}},
      {"a NaN place", 2, nan, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // _22 and _33 are zero, so neither the height nor z reaches clip y except through _32, which
    // gives clip y = -2 z.
    m._11 = 1.0f / 15;
    m._22 = m._33 = 0.0f;
    m._32 = -2.0f;
    // _42 shifts every row by the same clip y, and _12 lets x move the rows.
    m._42 = c.shift;
    m._12 = c.tilt;
    // _34 and _44 take w from z, so the transform is no longer affine, and every pair is then
    // drawn.
    if (c.perspective != 0) m._34 = c.perspective, m._44 = 0;
    // The viewport's height sets the pixels per row step: 8 pixels over eight pairs puts every row
    // on a centre, while 2 puts them a quarter pixel apart.
    const D3DVIEWPORT9 viewport{0, 0, 4, c.height, 0.0f, 1.0f};
    Runs runs;
    surface.ForEachCoveringRun(m, viewport, [&](int first, int last) { runs.emplace_back(first, last); });
    EXPECT_EQ(runs, c.runs);
  }
}

// The heights move the rows only where the transform takes y from them: then every pair
// within the largest height's reach of a centre is drawn.
TEST(RippleSurfaceTest, HeightsThatMoveTheRowsWidenTheMargin) {
  RippleSurface surface;
  surface.Build({4, 9}, 1.0f);
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._22 = 0.5f;  // half a unit of clip y per unit of height
  m._33 = 0.0f;
  m._32 = -2.0f;
  const D3DVIEWPORT9 viewport{0, 0, 4, 2, 0.0f, 1.0f};
  int flat = 0, waved = 0;
  surface.ForEachCoveringRun(m, viewport, [&](int first, int last) { flat += last - first + 1; });
  // On a flat surface, half of the eight pairs cross a centre.
  EXPECT_EQ(flat, 4);
  // A height of 0.5 through _22 = 0.5 is 0.25 of clip y, a quarter pixel on this two-pixel
  // viewport.
  surface.Cell(4, 1).x = -0.5f;  // a quarter pixel
  // MostHeight is the largest height by size, here 0.5 from -0.5.
  EXPECT_FLOAT_EQ(surface.MostHeight(), 0.5f);
  surface.ForEachCoveringRun(m, viewport, [&](int first, int last) { waved += last - first + 1; });
  // That reach brings every pair within range of a centre, so all eight are drawn.
  EXPECT_EQ(waved, 8);
}

}  // namespace
