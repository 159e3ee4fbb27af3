#include <benchmark/benchmark.h>

#include "tests/objects/generators/steady_twinkles.h"

namespace {

// One frame of 10,000 twinkling stars: the clock, every star's twinkle and every sprite
// written.
void BM_TwinklingStarsTenThousand(benchmark::State& state) {
  SteadyTwinkles stars;
  for (int i = 0; i < 60; ++i) stars.Frame();
  for (auto _ : state) stars.Frame();
  state.counters["stars"] = static_cast<double>(stars.object->Layer(0).count);
}
BENCHMARK(BM_TwinklingStarsTenThousand);

}  // namespace
