#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/all_classes.h"
#include "damaged_show.h"
#include "player/shell/player_window.h"
#include "support/allocation_counter.h"
#include "support/scratch_folder.h"

namespace {

std::vector<uint8_t> EmbeddedDemo() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kEmbeddedProjectId), L"DDS");
  if (!found) return {};
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  return std::vector<uint8_t>(bytes, bytes + SizeofResource(nullptr, found));
}

int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

// Each case's mutations and tour follow from its index alone, so that one case replays on
// its own with SP_DEMO_FIRST=index SP_DEMO_MUTATIONS=1.
constexpr int kDefaultMutations = 100;
// The tours start at this many slides spread evenly over the show: with ten slides a tour,
// every slide of the demo is played by some tour.
constexpr unsigned kTours = 5;
// Ten frames 6.5 s apart, past a demo slide's 6 s of fade in, hold and fade out: each frame
// after the first shows the next slide, laid out anew.
constexpr double kFrameStep = 6.5;
// A case may spend this many times what the unchanged demo spends on the same tour: far
// above a loaded machine's noise, far below a frozen player.
constexpr double kCpuFactor = 20;
// The floor of the yardstick, for a coarse thread clock.
constexpr double kMinCpuSeconds = 0.1;

class DemoMutationTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(); }

  struct Cost {
    double cpu = 0;
    int64_t bytes = 0;
    bool played = true;
  };

  // Loads `bytes`, plays what loads on `tour` and lets it go.
  Cost Run(const std::vector<uint8_t>& bytes, const ShowTour& tour, const std::string& what) {
    Cost cost;
    const double start = ThreadCpuSeconds();
    AllocationCounter counter;
    if (std::unique_ptr<DS_SlideShow_Light> show = LoadOrRefuse(path, bytes))
      cost.played = player.Play(std::move(show), what, tour);
    cost.bytes = counter.Bytes();
    cost.cpu = ThreadCpuSeconds() - start;
    return cost;
  }

  ScratchFolder folder{L"demo-fuzz"};
  const std::wstring path = folder.path() + L"demo.qxp";
  DamagedShowPlayer player;
};

TEST_F(DemoMutationTest, MutatedDemosLoadOrAreRefusedAndPlayWithinBudget) {
  ASSERT_TRUE(player.ready());
  const std::vector<uint8_t> demo = EmbeddedDemo();
  ASSERT_FALSE(demo.empty());
  const int64_t maxBytes = 4 * static_cast<int64_t>(demo.size()) + (int64_t{64} << 20);
  unsigned slides = 0;
  if (std::unique_ptr<DS_SlideShow_Light> show = LoadOrRefuse(path, demo)) slides = show->slides.size();
  ASSERT_GE(slides, kTours);
  const auto tourOf = [&](int i) { return ShowTour{kFrameStep, i % kTours * slides / kTours}; };

  // The yardsticks: the unchanged demo on each tour, measured once in this process after a
  // first play that makes what the process keeps (the first case would cost several times
  // more otherwise).
  ASSERT_TRUE(Run(demo, tourOf(0), "the unchanged demo").played);
  double yardstick[kTours];
  for (unsigned t = 0; t < kTours; ++t) {
    const Cost cost = Run(demo, tourOf(t), "the unchanged demo");
    ASSERT_TRUE(cost.played);
    ASSERT_LE(cost.bytes, maxBytes) << "the unchanged demo";
    yardstick[t] = std::max(cost.cpu, kMinCpuSeconds);
  }

  const int first = EnvironmentNumber("SP_DEMO_FIRST", 0);
  const int count = EnvironmentNumber("SP_DEMO_MUTATIONS", kDefaultMutations);
  for (int i = first; i < first + count; ++i) {
    const std::string what = "mutation " + std::to_string(i) + " (SP_DEMO_FIRST=" + std::to_string(i) + ")";
    std::mt19937 random(static_cast<unsigned>(i));
    std::vector<uint8_t> mutated = demo;
    MutateProject(mutated, random);
    // Every case runs, so that a long run reports all it finds.
    const Cost cost = Run(mutated, tourOf(i), what);
    EXPECT_LE(cost.bytes, maxBytes) << what << ": bytes asked";
    EXPECT_LE(cost.cpu, kCpuFactor * yardstick[i % kTours]) << what << ": CPU seconds";
  }
}

}  // namespace
