#include <benchmark/benchmark.h>

#include "tests/objects/generators/steady_lightning.h"

namespace {

// One frame of a flickering, branched lightning bolt: the intensity of every point and the
// core, glow and end sprites of the whole bolt rewritten.
void BM_LightningBranchedBolt(benchmark::State& state) {
  SteadyLightning lightning;
  for (int i = 0; i < 10; ++i) lightning.Frame();
  for (auto _ : state) lightning.Frame();
  state.counters["sprites"] = static_cast<double>(lightning.Sprites());
}
BENCHMARK(BM_LightningBranchedBolt);

}  // namespace
