#include <benchmark/benchmark.h>

#include "tests/objects/steady_flow.h"

namespace {

// One frame of a 10,000-sprite flow: the clocks, every sprite moved past the edges, and
// every quad written.
void BM_FlowTenThousandSprites(benchmark::State& state) {
  SteadyFlow flow(10000);
  for (int i = 0; i < 120; ++i) flow.Frame();
  for (auto _ : state) flow.Frame();
  state.counters["sprites"] = static_cast<double>(flow.mesh.Sprites().size());
}
BENCHMARK(BM_FlowTenThousandSprites);

}  // namespace
