#include <gtest/gtest.h>

#include "steady_field.h"
#include "steady_system.h"
#include "support/allocation_counter.h"

namespace {

TEST(SteadyStateTest, FramesAllocateNothingOnceWarm) {
  SteadySystem system(10000);
  for (int i = 0; i < 150; ++i) system.Frame();
  EXPECT_NEAR(static_cast<double>(system.live.size()), 10000, 300);

  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) system.Frame();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_NEAR(static_cast<double>(system.live.size()), 10000, 300);
}

}  // namespace

namespace {

TEST(SteadyStateTest, ThroughSpaceFramesAllocateNothingOnceWarm) {
  SteadyField field(10000);
  for (int i = 0; i < 400; ++i) field.Frame();
  EXPECT_NEAR(static_cast<double>(field.field.particles.size()), 10000, 500);

  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) field.Frame();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(field.written, field.field.particles.size());
}

}  // namespace

#include "steady_lines.h"
#include "steady_presets.h"

namespace {

TEST(SteadyStateTest, LineFramesAllocateNothingOnceWarm) {
  SteadyRibbon ribbon(50);
  ribbon.Frame();
  EXPECT_GE(ribbon.written, 5000u);
  SteadyShots shots;
  for (int i = 0; i < 240; ++i) shots.Frame();
  EXPECT_NEAR(static_cast<double>(shots.line.shots.size()), 50, 3);

  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) {
    ribbon.Frame();
    shots.Frame();
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_GT(shots.written, 50u);
}

TEST(SteadyStateTest, PresetFramesAllocateNothingOnceWarm) {
  SteadyFountain fountain(10000);
  for (int i = 0; i < 180; ++i) fountain.Frame();
  EXPECT_NEAR(static_cast<double>(fountain.system.particles.size()), 10000, 300);
  SteadyRain rain;
  for (int i = 0; i < 1200; ++i) rain.Frame();
  EXPECT_NEAR(static_cast<double>(rain.system.particles.size()), 2000, 400);

  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) {
    fountain.Frame();
    rain.Frame();
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(fountain.written, fountain.system.particles.size());
  EXPECT_EQ(rain.written, rain.system.particles.size());
}

}  // namespace
