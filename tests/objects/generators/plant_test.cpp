/*
 * Checks the plant generator in two ways: reading its stored block, which is followed by a
 * single-rectangle block and the static block, and running it, where an update moves only its
 * clock and allocates nothing once started.
 */
#include "objects/generators/plant.h"

#include <gtest/gtest.h>

#include "generator_fixtures.h"
#include "support/allocation_counter.h"

namespace {

using namespace generator_fixtures;
using sprite_fixtures::ReadWhole;

using PlantTest = GeneratorTest;

TEST_F(PlantTest, TheBlockReadsTheSpeedAndTheWaveOverTheRectangle) {
  const GeneratorValues v;
  ArchiveWriter w;
  w.Block(L"DS_Plant", 1).UInt(100).UInt(30).UInt(250).UInt(400);
  w.Block(L"DS_SingleRectGN", 2);
  WriteCorners(w);
  WriteStaticBlock(w);
  const auto p = ReadWhole<DS_Plant>(w.bytes());
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->speed.ScaledValue(), 2.0f);
  EXPECT_FLOAT_EQ(p->frequency.ScaledValue(), 3.0f);
  EXPECT_FLOAT_EQ(p->waveMagnitude.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(p->bendMagnitude.ScaledValue(), 0.8f);
  EXPECT_EQ(p->rectangle.corners[3].Value(), D3DXVECTOR3(10, 11, 12));
  EXPECT_EQ(p->origin.Value(), v.origin);
  EXPECT_EQ(p->effectLink.Value(), v.effect);
}

TEST_F(PlantTest, OnlyTheClockMovesAndItAllocatesNothing) {
  DS_Plant gen;
  gen.speed.Set(100);
  gen.rectangle.SetCentered(D3DXVECTOR3(20, 30, 0), 10, 6);
  Running<DS_Plant> run(gen);
  const std::vector<DX_V::PCT> written = run.object->Layer(0).vertices;
  run.Update(0.1f);
  AllocationCounter counter;
  run.Update(0.2f);
  EXPECT_EQ(counter.Count(), 0);
  // Stored speed 100 reads as 2, as in the first test, so 0.2 s of run time gives a local time of
  // 0.4.
  EXPECT_FLOAT_EQ(run.gen().clock.localTime, 0.4f);
  EXPECT_EQ(run.object->Layer(0).vertices[1].x, written[1].x);
  // Vertex 1 keeps the rectangle's left edge, 20 - 10 / 2 = 15.
  EXPECT_EQ(run.object->Layer(0).vertices[1].x, 15.0f);
}

}  // namespace
