#include <benchmark/benchmark.h>

#include "tests/particles_classic/steady_system.h"

namespace {

// One frame of 10,000 live particles, births and deaths included.
void BM_AdvanceTenThousandParticles(benchmark::State& state) {
  SteadySystem system(10000);
  for (int i = 0; i < 120; ++i) system.Frame();
  for (auto _ : state) system.Frame();
  state.counters["particles"] = static_cast<double>(system.live.size());
}
BENCHMARK(BM_AdvanceTenThousandParticles);

}  // namespace
