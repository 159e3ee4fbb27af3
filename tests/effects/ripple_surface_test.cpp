#include "effects/lights/ripple_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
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
    const RippleSurface::GridSize g = RippleSurface::FitGrid(c.k, c.extent, c.rows);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_LE(int64_t{g.width} * g.height, RippleSurface::kMaxCells);
  }
}

TEST(RippleSurfaceTest, SurfaceValuesFollowTheParameters) {
  EXPECT_FLOAT_EQ(RippleSurface::DropStrength(50), 0.45f);
  EXPECT_FLOAT_EQ(RippleSurface::Damping(0), 0.9f);
  EXPECT_FLOAT_EQ(RippleSurface::Damping(50), 0.99f);
  EXPECT_FLOAT_EQ(RippleSurface::Damping(100), 0.999f);
  EXPECT_FLOAT_EQ(RippleSurface::HeightScale(50), 2.0f);
  EXPECT_FLOAT_EQ(RippleSurface::RefractionDepth(20), 0.2f);
}

TEST(RippleSurfaceTest, RefractionTableEnds) {
  const auto& table = RippleSurface::RefractionTable();
  EXPECT_NEAR(table[0].bend, 0.8814f, 1e-4f);
  EXPECT_NEAR(table[0].scale, -0.7502f, 1e-4f);
  EXPECT_EQ(table[0].alpha, 253u << 24);
  EXPECT_NEAR(table[255].bend, 0.3340f, 1e-4f);
  EXPECT_EQ(table[255].alpha, 0u);
  EXPECT_EQ(table[128].alpha, static_cast<uint32_t>(127 * 127 * 127 >> 16) << 24);
}

TEST(RippleSurfaceTest, ADropPushesItsNeighbourhoodDown) {
  RippleSurface surface;
  surface.dropStrength = 0.8f;
  for (int seed = 1; seed <= 20; ++seed) {
    std::srand(seed);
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
  surface.Step();
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) ASSERT_EQ(surface.HeightAt(r, c), 0.0f) << "a calm surface stays calm";

  surface.Cell(8, 8).y = -1.0f;
  surface.Step();
  EXPECT_LT(surface.HeightAt(8, 8), 0.0f);
  EXPECT_LT(surface.HeightAt(8, 9), surface.HeightAt(8, 13)) << "the dip spreads";
  EXPECT_LT(surface.HeightAt(9, 9), surface.HeightAt(13, 13));
  for (int i = 0; i < 50; ++i) surface.Step();
  float sum = 0.0f;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) sum += surface.HeightAt(r, c);
  EXPECT_NEAR(sum / 256.0f, 0.0f, 1e-3f) << "the mean is taken out";
}

TEST(RippleSurfaceTest, VerticesSpanTheSurfaceWithCyclicNormals) {
  RippleSurface surface;
  surface.Build({6, 4}, 2.0f);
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
  EXPECT_LT(v[1 * 6 + 5].nx, 0.0f) << "column 0 is after the last";
  EXPECT_GT(v[1 * 6 + 1].nx, 0.0f) << "column 0 is before column 1";
  EXPECT_GT(v[2 * 6 + 0].nz, 0.0f) << "row 1 is before row 2";
  EXPECT_FLOAT_EQ(v[1 * 6 + 3].nx, 0.0f);
  for (const DX_V::PNCT& vertex : v) {
    ASSERT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
    ASSERT_EQ(vertex.colour & 0x00FFFFFFu, 0u) << "black";
  }
}

TEST(RippleSurfaceTest, RaysThatMissTheSphereStayFinite) {
  RippleSurface surface;
  surface.Build({4, 4}, 200.0f);  // corners far outside the sphere
  std::vector<DX_V::PNCT> v(surface.VertexCount());
  surface.WriteVertices(v.data(), D3DXVECTOR3(0, 120, 0));
  for (const DX_V::PNCT& vertex : v) ASSERT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
}

TEST(RippleSurfaceTest, OneStripSnakesThroughTheGrid) {
  RippleSurface surface;
  surface.Build({4, 4}, 1.0f);
  ASSERT_EQ(surface.IndexCount(), 24u);
  std::vector<uint16_t> indices(surface.IndexCount());
  surface.WriteIndices(indices.data());
  const std::vector<uint16_t> expected = {0, 4, 1, 5, 2, 6,  3, 7,  7,  11, 6,  10,
                                          5, 9, 4, 8, 8, 12, 9, 13, 10, 14, 11, 15};
  EXPECT_EQ(indices, expected);
}

}  // namespace
