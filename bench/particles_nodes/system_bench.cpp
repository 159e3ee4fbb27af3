#include <benchmark/benchmark.h>

#include "tests/particles_nodes/steady_nodes.h"

namespace {

// One frame of a source feeding a picture with two effects, 10,000 pictures alive: the
// tree's update with births and deaths, then every quad written into plain memory.
void BM_SourcePictureTenThousandParticles(benchmark::State& state) {
  SteadyNodeSystem system(10000);
  for (int i = 0; i < 60; ++i) system.Frame();
  for (auto _ : state) system.Frame();
  state.counters["particles"] = static_cast<double>(system.picture->physics->particles.size());
}
BENCHMARK(BM_SourcePictureTenThousandParticles);

}  // namespace
