/*
 * Tests the angle parameter types. QXI_SmartAngle keeps radians, a rotation by minus the angle and
 * that rotation's transpose. MediaDirection keeps unit vectors turned by plus the angle, and
 * refreshes them on Set or Update. MediaSector draws one direction within its spread from a single
 * std::rand call. RandomHundredths draws hundredths from an inclusive range. The random tests
 * reseed std::rand and replay it, so the exact draw a method used can be predicted and compared.
 */
#include "core/params/angle_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/params/random_hundredths.h"

namespace {

// x and y are compared within 1e-6 to allow for cos and sin rounding; z and w must be exactly zero
// because the vectors lie in the plane.
void ExpectNear(const D3DXVECTOR4& v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(v.w, 0.0f);
}

struct AngleCase {
  unsigned int degrees;
  float cosine;
  float sine;
};
// Quarter turns only, so each expected cosine and sine is exactly -1, 0 or 1.
const AngleCase kAngles[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};

TEST(SmartAngleTest, KeepsRadiansAndTheRotationByMinusTheAngle) {
  for (const AngleCase& c : kAngles) {
    SCOPED_TRACE(c.degrees);
    QXI_SmartAngle angle;
    angle.Set(c.degrees);
    EXPECT_FLOAT_EQ(angle.Radians(), c.degrees * 3.1415927f / 180.0f);
    // The first row of a rotation by minus the angle is (cos, -sin); at 90 degrees it is (0, -1).
    ExpectNear(angle.UnitX(), c.cosine, -c.sine);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column)
        EXPECT_EQ(angle.Transposed()(row, column), angle.Rotation()(column, row));
    }
  }
  // Made with an angle, it is ready at once.
  QXI_SmartAngle right(90);
  ExpectNear(right.UnitX(), 0, -1);
  QXI_SmartAngle none;
  EXPECT_EQ(none.Radians(), 0.0f);
  // In a flat 4x4 identity the ones sit at indices 0, 5, 10 and 15, which are exactly the i with i
  // % 5 == 0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(none.Rotation()[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// Degrees x 3.1415927, then / 180, in float: a precomputed factor (pi / 180, or
// 0.017453292) is a bit or two off at these angles, and stored scenes were made with this.
TEST(SmartAngleTest, RadiansAreExactlyMultiplyThenDivide) {
  const std::pair<unsigned int, float> cases[] = {
      {5, 0x1.657186p-4f}, {7, 0x1.f46bbcp-4f}, {359, 0x1.9101c2p+2f}};
  for (const auto& [degrees, radians] : cases) {
    QXI_SmartAngle angle;
    angle.Set(degrees);
    EXPECT_EQ(angle.Radians(), radians) << degrees;
  }
}

TEST(SmartAngleTest, CopyFollowsOnlyItself) {
  QXI_SmartAngle original(90);
  QXI_SmartAngle copy(original);
  ExpectNear(copy.UnitX(), 0, -1);
  copy.Set(180);
  ExpectNear(copy.UnitX(), -1, 0);
  ExpectNear(original.UnitX(), 0, -1);
  EXPECT_EQ(copy.ControlCount(), 2u);
}

TEST(MediaDirectionTest, UnitVectorsTurnByThePlusAngle) {
  for (const AngleCase& c : kAngles) {
    SCOPED_TRACE(c.degrees);
    MediaDirection direction;
    direction.Set(c.degrees);
    // UnitY is UnitX turned a further quarter: at 90 degrees UnitX is (0, 1) and UnitY is (-1, 0).
    ExpectNear(direction.UnitX(), c.cosine, c.sine);
    ExpectNear(direction.UnitY(), -c.sine, c.cosine);
  }
}

TEST(MediaDirectionTest, StraightWritesWaitForUpdateAndCopiesFollowThemselves) {
  MediaDirection direction;
  // Writing through Value() does not recompute the vectors, so UnitX still shows angle 0 until
  // Update is called.
  direction.Value() = 90;
  ExpectNear(direction.UnitX(), 1, 0);
  direction.Update();
  ExpectNear(direction.UnitX(), 0, 1);

  MediaDirection copy(direction);
  ExpectNear(copy.UnitY(), -1, 0);
  // Set on the copy recomputes only the copy; the original keeps its 90-degree vectors.
  copy.Set(180);
  ExpectNear(copy.UnitX(), -1, 0);
  ExpectNear(direction.UnitX(), 0, 1);
}

TEST(MediaSectorTest, RandomDirectionDrawsOnceWithinTheSpread) {
  MediaSector sector;
  sector.Set(90);
  // No spread: exactly the direction 360 - 90 degrees.
  D3DXVECTOR3 out;
  sector.RandomDirection(&out);
  D3DXMATRIX turn;
  // The expected value is the first row of a Z rotation by 270 degrees (360 - 90), computed with
  // the same float steps so that it can be compared exactly.
  D3DXMatrixRotationZ(&turn, 270.0f * 3.1415927f / 180.0f);
  EXPECT_EQ(out.x, turn._11);
  EXPECT_EQ(out.y, turn._12);
  EXPECT_EQ(out.z, 0.0f);

  sector.spread.Set(30);
  for (unsigned int seed : {1u, 7u, 99u}) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    // Two draws are recorded and the generator is reseeded; after RandomDirection the next rand
    // must equal the second draw, so the method used exactly one.
    const int first = std::rand();
    const int second = std::rand();
    std::srand(seed);
    sector.RandomDirection(&out);
    EXPECT_EQ(std::rand(), second);
    // Maps the draw onto -spread..+spread: a draw of 0 gives -30 and 32767 gives +30.
    const float offset = first / 32767.0f * 60.0f - 30.0f;
    const double radians = (360.0 - (90.0 + offset)) * 3.14159265358979 / 180.0;
    EXPECT_NEAR(out.x, std::cos(radians), 1e-5);
    EXPECT_NEAR(out.y, std::sin(radians), 1e-5);
  }
}

TEST(RandomHundredthsTest, DrawsWithinTheRangeInSeconds) {
  struct Case {
    unsigned int low;
    unsigned int high;
  };
  // The full unsigned range has a span of 2^32, which wraps to 0 in 32-bit arithmetic.
  for (const Case& c : {Case{10, 12}, Case{0, 0xFFFFFFFFu}, Case{1, 0xFFFFFFFFu}, Case{100, 32867}}) {
    SCOPED_TRACE(c.high);
    const RandomHundredths range(c.low, c.high);
    std::srand(5);
    const int draw = std::rand();
    std::srand(5);
    // The span is taken in 64 bits: for {0, 0xFFFFFFFF} it is 1 + 4294967295 = 4294967296. For
    // {10, 12} it is 3, so the result is 0.10, 0.11 or 0.12.
    const unsigned long long span = 1ull + c.high - c.low;
    EXPECT_EQ(range.Random(), static_cast<float>(c.low + draw % span) * 0.01f);
  }
}

TEST(RandomHundredthsTest, EmptyOrReversedRangeGivesLowWithoutADraw) {
  for (const RandomHundredths& range : {RandomHundredths(250, 250), RandomHundredths(250, 100)}) {
    std::srand(3);
    const int first = std::rand();
    std::srand(3);
    EXPECT_EQ(range.Random(), 2.5f);
    EXPECT_EQ(std::rand(), first);
  }
}

}  // namespace
