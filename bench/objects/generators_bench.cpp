#include <benchmark/benchmark.h>

#include "tests/objects/generators/steady_fireworks.h"

namespace {

// One frame of fireworks holding about 10,000 sparks and trail particles: the clock, every
// particle's processes, the trail and spark emission, and both layers' sprites written.
void BM_FireworksTenThousandParticles(benchmark::State& state) {
  SteadyFireworks fireworks;
  for (int i = 0; i < 120; ++i) fireworks.Frame();
  for (auto _ : state) fireworks.Frame();
  state.counters["particles"] = static_cast<double>(fireworks.Particles());
}
BENCHMARK(BM_FireworksTenThousandParticles);

}  // namespace
