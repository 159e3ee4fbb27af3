#include <benchmark/benchmark.h>

#include "tests/particles_classic/steady_field.h"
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

namespace {

// One frame of a through-space field of 10,000 particles: the step, births and deaths, and
// every quad written in perspective.
void BM_ThroughSpaceTenThousandParticles(benchmark::State& state) {
  SteadyField field(10000);
  for (int i = 0; i < 400; ++i) field.Frame();
  for (auto _ : state) field.Frame();
  state.counters["particles"] = static_cast<double>(field.field.particles.size());
}
BENCHMARK(BM_ThroughSpaceTenThousandParticles);

}  // namespace
