#include <benchmark/benchmark.h>

#include "tests/particles_classic/steady_presets.h"

namespace {

// One frame of a fountain of 10,000 particles: births, deaths and every quad written.
void BM_FountainTenThousandParticles(benchmark::State& state) {
  SteadyFountain fountain(10000);
  for (int i = 0; i < 180; ++i) fountain.Frame();
  for (auto _ : state) fountain.Frame();
  state.counters["particles"] = static_cast<double>(fountain.system.particles.size());
}
BENCHMARK(BM_FountainTenThousandParticles);

// One frame of rain on glass at about 2,000 drops: the double step, the merge sweep,
// landings and the quads.
void BM_RainTwoThousandDrops(benchmark::State& state) {
  SteadyRain rain;
  for (int i = 0; i < 1200; ++i) rain.Frame();
  for (auto _ : state) rain.Frame();
  state.counters["drops"] = static_cast<double>(rain.system.particles.size());
}
BENCHMARK(BM_RainTwoThousandDrops);

}  // namespace
