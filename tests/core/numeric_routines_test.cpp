#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/math/matrix_routines.h"
#include "core/math/noise.h"
#include "core/math/scalar.h"

namespace {

TEST(NoiseTest, LatticeValuesAreFixed) {
  EXPECT_DOUBLE_EQ(LatticeNoise(0), 1 - 1376312589 / 1073741824.0);
  EXPECT_DOUBLE_EQ(LatticeNoise(0), -0.28179098386317492);
  EXPECT_DOUBLE_EQ(LatticeNoise(1), -0.22637305129319429);
  EXPECT_DOUBLE_EQ(LatticeNoise(-1), 0.90012628864496946);
  for (int32_t n : {INT32_MIN, INT32_MAX, 123456789}) {
    const double v = LatticeNoise(n);
    EXPECT_GT(v, -1.0);
    EXPECT_LE(v, 1.0);
  }
}

TEST(NoiseTest, OctaveNoiseOnTheLatticeIsTheLatticeValue) {
  EXPECT_EQ(OctaveValueNoise1D(0, 3.7, 1.0, 0.5), 0.0);
  EXPECT_EQ(OctaveValueNoise1D(-2, 3.7, 1.0, 0.5), 0.0);
  EXPECT_DOUBLE_EQ(OctaveValueNoise1D(1, 12.0, 4.0, 0.5), LatticeNoise(3));
  EXPECT_DOUBLE_EQ(OctaveValueNoise1D(1, -8.0, 4.0, 0.5), LatticeNoise(-2));
  // Two octaves at a lattice point: the second samples at twice the position, half weight.
  EXPECT_DOUBLE_EQ(OctaveValueNoise1D(2, 3.0, 1.0, 0.5), LatticeNoise(3) + 0.5 * LatticeNoise(6));
  // Halfway between two points the cosine weight is (1 - cos(pi/2)) / 2, nearly 1/2.
  const double w = (1 - std::cos(0.5 * 3.1415927)) * 0.5;
  EXPECT_DOUBLE_EQ(OctaveValueNoise1D(1, 0.5, 1.0, 0.5), LatticeNoise(0) * (1 - w) + LatticeNoise(1) * w);
}

double Smoothed(int x, int y) {
  auto at = [](int px, int py) { return LatticeNoise(py * 57 + px); };
  return (at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1)) * 0.0625 +
         (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) * 0.125 + at(x, y) * 0.25;
}

TEST(NoiseTest, SmoothNoiseAtALatticePointIsItsSmoothedValue) {
  EXPECT_DOUBLE_EQ(SmoothNoise2D(2, 5), Smoothed(2, 5));
  EXPECT_DOUBLE_EQ(SmoothNoise2D(-3, 1), Smoothed(-3, 1));
}

// Coordinates past the integer range are reduced before they become lattice cells: the
// lattice repeats every 2^32 cells, so a far coordinate reads as its near twin, and one
// that is not finite reads as 0.
TEST(NoiseTest, FarCoordinatesWrapWithTheLattice) {
  const double turn = 4294967296.0;
  struct Case {
    double distant, twin;
  };
  const Case cases[] = {
      {turn + 2.25, 2.25}, {-turn - 0.75, -0.75}, {-3 * turn - 9.5, -9.5}, {5 * turn + 1000.125, 1000.125}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SmoothNoise2D(c.distant, 5.5), SmoothNoise2D(c.twin, 5.5)) << c.distant;
    EXPECT_DOUBLE_EQ(SmoothNoise2D(5.5, c.distant), SmoothNoise2D(5.5, c.twin)) << c.distant;
    EXPECT_DOUBLE_EQ(OctaveValueNoise1D(1, c.distant, 1.0, 0.5), OctaveValueNoise1D(1, c.twin, 1.0, 0.5))
        << c.distant;
  }
  for (double bad : {std::nan(""), HUGE_VAL, 1e300}) {
    EXPECT_TRUE(std::isfinite(SmoothNoise2D(bad, bad))) << bad;
    EXPECT_TRUE(std::isfinite(OctaveValueNoise1D(3, bad, 1.0, 0.5))) << bad;
  }
  EXPECT_DOUBLE_EQ(SmoothNoise2D(std::nan(""), 0), SmoothNoise2D(0, 0));
}

TEST(NoiseTest, TwoDimensionalOctavesSwapTheCoordinates) {
  NoiseGenerator noise;
  noise.persistence = 0.5;
  noise.baseFrequency = 1;
  noise.octaves = 2;
  noise.offset = 1;
  // u picks the row and v the column, each shifted by the offset.
  EXPECT_DOUBLE_EQ(NoiseGenerator::Sample2D(noise, 2, 3), Smoothed(4, 3) + 0.5 * Smoothed(7, 5));
  noise.octaves = 0;
  EXPECT_EQ(NoiseGenerator::Sample2D(noise, 2, 3), 0.0);
}

TEST(ScalarTest, RoundingAndRemainder) {
  EXPECT_EQ(RoundToInt(2.5f), 2);
  EXPECT_EQ(RoundToInt(3.5f), 4);
  EXPECT_EQ(RoundToInt(-2.5f), -2);
  EXPECT_EQ(RoundToInt(1.4f), 1);
  EXPECT_EQ(AbsFloat(-1.25f), 1.25f);
  EXPECT_EQ(FloatMod(7.5f, 2.0f), 1.5f);
  EXPECT_EQ(FloatMod(-7.5f, 2.0f), -1.5f);
  EXPECT_EQ(FloatMod(0.1f, 0.03f), static_cast<float>(std::fmod(double(0.1f), double(0.03f))));
}

TEST(ScalarTest, TruncationSaturatesToTheIntRange) {
  const struct {
    float value;
    int result;
  } cases[] = {{66.74f, 66},
               {-66.74f, -66},
               {-0.5f, 0},
               {3e9f, INT_MAX},
               {-3e9f, INT_MIN},
               {2147483648.0f, INT_MAX},
               {-2147483648.0f, INT_MIN},
               {std::numeric_limits<float>::infinity(), INT_MAX},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.result) << c.value;
}

void ExpectMatrixNear(const D3DXMATRIX& actual, const float (&expected)[16]) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(static_cast<const float*>(actual)[i], expected[i], 1e-5f) << "entry " << i;
}

TEST(MatrixRoutinesTest, RotationAboutAPoint) {
  D3DXMATRIX m;
  MatrixRotationAboutPoint(&m, D3DXVECTOR3(10, 20, 0), D3DXVECTOR3(0, 0, 1), 90);
  // Row vectors: x' = -(y - 20) + 10, y' = (x - 10) + 20.
  const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 30, 10, 0, 1};
  ExpectMatrixNear(m, expected);
  D3DXVECTOR3 centre(10, 20, 0), moved;
  D3DXVec3TransformCoord(&moved, &centre, &m);
  EXPECT_NEAR(moved.x, 10, 1e-4f);
  EXPECT_NEAR(moved.y, 20, 1e-4f);
}

TEST(MatrixRoutinesTest, ScalingAboutAPoint) {
  D3DXMATRIX m;
  MatrixScalingAboutPoint(&m, D3DXVECTOR3(1, 2, 3), 2, 3, 4);
  const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, -1, -4, -9, 1};
  ExpectMatrixNear(m, expected);
}

// The plain transform gives the platform's result bit for bit, so writers may switch to it
// without moving a vertex.
TEST(MatrixRoutinesTest, PlainTransformMatchesThePlatform) {
  D3DXMATRIX turned, projective, skewed;
  MatrixRotationAboutPoint(&turned, D3DXVECTOR3(10, 20, 3), D3DXVECTOR3(0.3f, -0.5f, 0.8f), 37);
  D3DXMatrixPerspectiveFovLH(&projective, 0.9f, 1.6f, 0.5f, 300);
  const float entries[16] = {1.5f,  -0.25f, 0.75f, 0.01f, 0.3f, 2,   -1.25f, -0.02f,
                             -0.6f, 0.45f,  3,     0.03f, 7,    -11, 13,     1.5f};
  skewed = D3DXMATRIX(entries);
  const struct {
    const D3DXMATRIX& m;
    D3DXVECTOR3 v;
  } cases[] = {
      {turned, D3DXVECTOR3(-4.5f, 17.25f, 2)},
      {projective, D3DXVECTOR3(12, -7, 40)},
      {skewed, D3DXVECTOR3(3.5f, -2.25f, 9.75f)},
      {skewed, D3DXVECTOR3(-100, 0.125f, -6)},
      // Magnitudes far apart, where the order of the sums shows in the last bit.
      {skewed, D3DXVECTOR3(3.3e6f, -1.7f, 0.123f)},
      {projective, D3DXVECTOR3(0.1f, 7.7e5f, -3.1e-3f)},
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 expected, actual, inPlace = c.v;
    D3DXVec3TransformCoord(&expected, &c.v, &c.m);
    Vec3TransformCoordPlain(&actual, c.v, c.m);
    Vec3TransformCoordPlain(&inPlace, inPlace, c.m);
    for (const D3DXVECTOR3& got : {actual, inPlace}) {
      EXPECT_EQ(got.x, expected.x);
      EXPECT_EQ(got.y, expected.y);
      EXPECT_EQ(got.z, expected.z);
    }
  }
}

TEST(MatrixRoutinesTest, RotationBetweenDirections) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DXMATRIX m;
  MatrixRotationZBetweenUnitDirections(&m, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0));
  ExpectMatrixNear(m, identity);
  MatrixRotationZBetweenUnitDirections(&m, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(-1, 0, 0));
  ExpectMatrixNear(m, identity);
  // Cross z of x and y is +1, so sin = 1: under row vectors y turns onto x.
  MatrixRotationZBetweenDirections(&m, D3DXVECTOR3(3, 0, 0), D3DXVECTOR3(0, 5, 0));
  const float quarter[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrixNear(m, quarter);
  MatrixRotationZBetweenUnitDirections(&m, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 0));
  const float back[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrixNear(m, back);
}

TEST(RandomDirectionTest, DrawsOneAngleInTheRange) {
  std::srand(7);
  const int draw = std::rand();
  std::srand(7);
  D3DXVECTOR3 v;
  RandomVectorInAngleRange(&v, 2, 10, 50);
  const float angle = (draw / 32767.0f * 40 + 10) * 3.1415927f / 180;
  EXPECT_NEAR(v.x, 2 * std::cos(angle), 1e-5f);
  EXPECT_NEAR(v.y, -2 * std::sin(angle), 1e-5f);  // turned by minus the angle
  EXPECT_NEAR(v.z, 0, 1e-6f);

  // An empty range gives the same vector every time, and no tilt.
  D3DXVECTOR3 a, b;
  RandomVectorInAngleRangeTilted(&a, 1, 90, 90);
  RandomVectorInAngleRangeTilted(&b, 1, 90, 90);
  EXPECT_NEAR(a.x, 0, 1e-6f);
  EXPECT_NEAR(a.y, -1, 1e-6f);
  EXPECT_EQ(a, b);
}

TEST(RandomDirectionTest, TiltTurnsAboutYWithASecondDraw) {
  std::srand(11);
  const int first = std::rand();
  const int second = std::rand();
  std::srand(11);
  D3DXVECTOR3 v;
  RandomVectorInAngleRangeTilted(&v, 1, 0, 60);
  const float a = (first / 32767.0f * 60) * 3.1415927f / 180;
  const float b = (second / 32767.0f * 60 - 30) * 3.1415927f / 180;
  // Row vector (cos a, -sin a, 0) times the y rotation: x' = x cos b, z' = -x sin b.
  EXPECT_NEAR(v.x, std::cos(a) * std::cos(b), 1e-5f);
  EXPECT_NEAR(v.y, -std::sin(a), 1e-5f);
  EXPECT_NEAR(v.z, -std::cos(a) * std::sin(b), 1e-5f);
}

TEST(FrameTest, StartsWithIdentityMatrices) {
  QXI_Frame frame;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(frame.world, identity);
  EXPECT_EQ(frame.local, identity);
}

}  // namespace
