#include "paired_fountain.h"

#include <chrono>

#include "frame_timing.h"
#include "plain_fountain.h"

void FountainPairedWithPlainLoop(benchmark::State& state, const std::string& key) {
  LookedFountain fountain(static_cast<int>(state.range(0)));
  PlainFountain plain(fountain.system);
  constexpr float kStep = 1.0f / 60.0f;
  for (int i = 0; i < 180; ++i) {
    fountain.Frame();
    plain.Frame(kStep);
  }
  double fountainSeconds = 0;
  double plainSeconds = 0;
  double particles = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    fountain.Frame();
    fountainSeconds += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    plain.Frame(kStep);
    plainSeconds += SecondsSince(start);
    particles += static_cast<double>(fountain.system.particles.size());
  }
  state.counters["particles"] = particles / static_cast<double>(state.iterations());
  state.counters["plain_particles"] = static_cast<double>(plain.Size());
  state.counters["over_plain"] = plainSeconds > 0 ? fountainSeconds / plainSeconds : 0;
  ReportPerParticle(state, key, particles > 0 ? fountainSeconds / particles : 0);
}
