/*
 * Checks that the steady systems, once warmed up until births and deaths balance near their
 * expected live count, run a further second of 60 frames without a single heap allocation. Each
 * test runs warm-up frames first and checks the live count, then opens an AllocationCounter around
 * the counted frames and expects it to stay at zero. Where a system writes vertices, the test also
 * checks the written count against the live particles, so the counted frames are known to do real
 * work.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "steady_field.h"
#include "steady_system.h"
#include "support/allocation_counter.h"

namespace {

TEST(SteadyStateTest, FramesAllocateNothingOnceWarm) {
  // 10,000 births a second, each living 1 s, balance at 10,000; 150 frames are 2.5 s, well past
  // one lifetime.
  SteadySystem system(10000);
  for (int i = 0; i < 150; ++i) system.Frame();
  EXPECT_NEAR(static_cast<double>(system.live.size()), 10000, 300);

  // The counter only sees the frames that follow, so warm-up growth of lists and storage is not
  // counted.
  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) system.Frame();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_NEAR(static_cast<double>(system.live.size()), 10000, 300);
}

}  // namespace

namespace {

// Each particle lives 2.5 s of scene time, so 400 frames (about 6.7 s) take the field well past
// its first generation.
TEST(SteadyStateTest, ThroughSpaceFramesAllocateNothingOnceWarm) {
  SteadyField field(10000);
  for (int i = 0; i < 400; ++i) field.Frame();
  EXPECT_NEAR(static_cast<double>(field.field.particles.size()), 10000, 500);

  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) field.Frame();
  EXPECT_EQ(counter.Count(), 0);
  // One quad per live particle shows the whole field was written, not a truncated part.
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
  SteadySlide slide;
  for (int i = 0; i < 240; ++i) {
    shots.Frame();
    slide.Frame();
  }
  // One shot every 0.044 s, each living 2.2 s: 2.2 / 0.044 = 50 on the path.
  EXPECT_NEAR(static_cast<double>(shots.line.shots.size()), 50, 3);

  // The counted frames take the sliding line through two new cycles, one each way.
  const bool reversed = slide.line.reversePath;
  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) {
    ribbon.Frame();
    shots.Frame();
    slide.Frame();
    // Halfway through the first counted cycle, the path direction has already flipped once.
    if (i == 15) {
      EXPECT_NE(slide.line.reversePath, reversed);
    }
  }
  EXPECT_EQ(counter.Count(), 0);
  // Sixty frames are two 30-frame cycles, so the direction ends where it began.
  EXPECT_EQ(slide.line.reversePath, reversed);
  EXPECT_GT(shots.written, 50u);
}

TEST(SteadyStateTest, PresetFramesAllocateNothingOnceWarm) {
  SteadyFountain fountain(10000);
  for (int i = 0; i < 180; ++i) fountain.Frame();
  EXPECT_NEAR(static_cast<double>(fountain.system.particles.size()), 10000, 300);
  SteadyRain rain;
  // Rain settles about 2 s in. The 1,200 frames (20 s) leave room for drops that merge and run off
  // to come into balance.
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

#include "steady_paths.h"

namespace {

TEST(SteadyStateTest, PathFramesAllocateNothingOnceWarm) {
  // How full the warm-up gets depends on the random draws: a fixed start makes every run of
  // the program, whatever ran before, warm up the same.
  std::srand(1);
  // At 1,000 a second, each taking about 4 s to cross.
  SteadyPath path(1000);
  SteadyTrace trace;
  for (int i = 0; i < 400; ++i) {
    path.Frame();
    trace.Frame();
  }
  EXPECT_NEAR(static_cast<double>(path.system.particles.size()), 3500, 600);
  EXPECT_GT(trace.system.particles.size(), 300u);

  // The counted frames take the trace through the end of a cycle and a new start.
  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) {
    path.Frame();
    trace.Frame();
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(path.written, path.system.particles.size());
  EXPECT_EQ(trace.written, trace.system.particles.size());
}

TEST(SteadyStateTest, MorePresetFramesAllocateNothingOnceWarm) {
  SteadyVortex vortex(5000);
  SteadyStream stream(5000);
  SteadyPointField field(2000);
  SteadyRays rays(300);
  SteadyFireflies fireflies(50);
  SteadyWave wave;
  const auto frame = [&] {
    vortex.Frame();
    stream.Frame();
    field.Frame();
    rays.Frame();
    fireflies.Frame();
    wave.Frame();
  };
  for (int i = 0; i < 240; ++i) frame();
  EXPECT_NEAR(static_cast<double>(vortex.system.particles.size()), 5000, 400);
  EXPECT_NEAR(static_cast<double>(stream.system.particles.size()), 5000, 400);
  // 2,000 points kept 80 % full give 1,600.
  EXPECT_NEAR(static_cast<double>(field.system.particles.size()), 1600, 5);
  EXPECT_EQ(rays.system.particles.size(), 300u);
  EXPECT_GT(fireflies.system.tracer.particles.size(), 300u);

  AllocationCounter counter;
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(counter.Count(), 0);
  // Each ray is written without a cap, so all 300 rays appear.
  EXPECT_EQ(rays.written, 300u);
  EXPECT_GT(wave.written, 50u);
}

}  // namespace
