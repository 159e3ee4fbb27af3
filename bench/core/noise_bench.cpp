#include <benchmark/benchmark.h>

#include "core/math/noise.h"

// One value per particle or vertex per frame: the cost of a single sample is what matters.

static void BM_OctaveValueNoise1D(benchmark::State& state) {
  const int octaves = static_cast<int>(state.range(0));
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OctaveValueNoise1D(octaves, x, 64.0, 0.5));
    x += 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OctaveValueNoise1D)->Arg(1)->Arg(4)->Arg(8);

static void BM_NoiseSample2D(benchmark::State& state) {
  NoiseGenerator noise;
  noise.persistence = 0.5;
  noise.baseFrequency = 0.05;
  noise.octaves = static_cast<int32_t>(state.range(0));
  double u = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NoiseGenerator::Sample2D(noise, u, 0.5 * u));
    u += 0.37;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NoiseSample2D)->Arg(1)->Arg(4)->Arg(8);
