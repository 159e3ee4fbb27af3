/*
 * Times a set of looked fountains against plain-loop copies that read each fountain's system
 * settings. Both sides run 180 untimed warm-up pairs first, then each iteration times one frame of
 * all fountains and then one of all plain loops. It reports the mean fountain particle count, the
 * plain count, the time ratio, and the fountain's time per particle.
 */
#include "paired_fountain.h"

#include <chrono>
#include <memory>
#include <vector>

#include "frame_timing.h"
#include "plain_fountain.h"

void FountainPairedWithPlainLoop(benchmark::State& state, const std::string& key) {
  const int64_t size = state.range(0);
  // Rounds up: with a 16,384 cap, 16,000 gives one fountain and 65,536 gives four.
  const int64_t count =
      (size + static_cast<int64_t>(kMaxLiveParticles) - 1) / static_cast<int64_t>(kMaxLiveParticles);
  std::vector<std::unique_ptr<LookedFountain>> fountains;
  std::vector<std::unique_ptr<PlainFountain>> plains;
  for (int64_t i = 0; i < count; ++i) {
    // Each fountain is asked for size / count live particles; integer division drops any
    // remainder.
    fountains.push_back(std::make_unique<LookedFountain>(static_cast<int>(size / count)));
    // The plain loop is built from this fountain's system, so both sides run with the same
    // parameters.
    plains.push_back(std::make_unique<PlainFountain>(fountains.back()->system));
  }
  constexpr float kStep = 1.0f / 60.0f;
  const auto frame = [&] {
    for (auto& fountain : fountains) fountain->Frame();
  };
  const auto plainFrame = [&] {
    for (auto& plain : plains) plain->Frame(kStep);
  };
  for (int i = 0; i < 180; ++i) {
    frame();
    plainFrame();
  }
  double fountainSeconds = 0;
  double plainSeconds = 0;
  double particles = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    frame();
    fountainSeconds += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    plainFrame();
    plainSeconds += SecondsSince(start);
    // This sum runs over every iteration and is divided by the iteration count afterwards, giving
    // a mean.
    for (auto& fountain : fountains) particles += static_cast<double>(fountain->system.particles.size());
  }
  double plainParticles = 0;
  // Unlike the fountain count, this is the plain loops' size after the last frame only.
  for (auto& plain : plains) plainParticles += static_cast<double>(plain->Size());
  state.counters["particles"] = particles / static_cast<double>(state.iterations());
  state.counters["plain_particles"] = plainParticles;
  state.counters["over_plain"] = plainSeconds > 0 ? fountainSeconds / plainSeconds : 0;
  ReportPerParticle(state, key, particles > 0 ? fountainSeconds / particles : 0);
}
