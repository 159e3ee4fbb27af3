#include <benchmark/benchmark.h>

#include "tests/objects/steady_discharge.h"

namespace {

// One frame of a 1,000-segment glowing discharge: a new target shape every 0.1 s of the
// frame clock, every segment morphed toward it, and every quad written.
void BM_GlowingDischargeThousandSegments(benchmark::State& state) {
  SteadyDischarge discharge(1000);
  for (int i = 0; i < 120; ++i) discharge.Frame();
  for (auto _ : state) discharge.Frame();
  state.counters["segments"] = static_cast<double>(discharge.mesh.Sprites().size());
}
BENCHMARK(BM_GlowingDischargeThousandSegments);

}  // namespace
