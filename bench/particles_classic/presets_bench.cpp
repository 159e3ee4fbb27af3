#include <benchmark/benchmark.h>

#include <chrono>

#include "particles_classic/system/particle_system_mech.h"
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

// One frame of rain on glass at about 1,000 and 16,000 drops: the double step, the merge
// sweep, landings and the quads. The time per drop of the larger rain over that of the
// smaller one (run first) shows how far a frame's work is from linear in its drops.
void BM_RainDrops(benchmark::State& state) {
  static double perDropAtFirst = 0;
  SteadyRain rain(static_cast<int>(state.range(0)));
  for (int i = 0; i < 180; ++i) rain.Frame();
  double drops = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    rain.Frame();
    drops += static_cast<double>(rain.system.particles.size());
  }
  const double perDrop =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / drops;
  state.counters["drops"] = drops / static_cast<double>(state.iterations());
  state.counters["ns_per_drop"] = perDrop * 1e9;
  if (state.range(0) == 1000) perDropAtFirst = perDrop;
  if (state.range(0) != 1000 && perDropAtFirst > 0)
    state.counters["per_drop_over_1000"] = perDrop / perDropAtFirst;
}
BENCHMARK(BM_RainDrops)->Arg(1000)->Arg(16000);

}  // namespace

namespace {

// One frame of each of the other ready-made systems, warm: births, deaths and every quad.
template <class Steady>
void RunWarm(benchmark::State& state, Steady& steady, int warmFrames) {
  for (int i = 0; i < warmFrames; ++i) steady.Frame();
  for (auto _ : state) steady.Frame();
  state.counters["particles"] = static_cast<double>(steady.system.particles.size());
}

void BM_VortexFiveThousandParticles(benchmark::State& state) {
  SteadyVortex vortex(5000);
  RunWarm(state, vortex, 240);
}
BENCHMARK(BM_VortexFiveThousandParticles);

void BM_StreamFiveThousandParticles(benchmark::State& state) {
  SteadyStream stream(5000);
  RunWarm(state, stream, 180);
}
BENCHMARK(BM_StreamFiveThousandParticles);

void BM_FieldOfTwoThousandPoints(benchmark::State& state) {
  SteadyPointField field(2000);
  RunWarm(state, field, 120);
}
BENCHMARK(BM_FieldOfTwoThousandPoints);

void BM_ThreeHundredRays(benchmark::State& state) {
  SteadyRays rays(300);
  RunWarm(state, rays, 240);
}
BENCHMARK(BM_ThreeHundredRays);

void BM_FiftyFirefliesWithTheirTrail(benchmark::State& state) {
  SteadyFireflies fireflies(50);
  RunWarm(state, fireflies, 120);
  state.counters["trail"] = static_cast<double>(fireflies.system.tracer.particles.size());
}
BENCHMARK(BM_FiftyFirefliesWithTheirTrail);

// A rain slide laid out and played for ten frames: the run-time object is made (with its
// 15 s pre-run) from a stored rate of 40 and from the hostile 0x7FFFFFFF. The work budgets
// keep the second bounded: the live cap, the pre-run budget and the sweep's pair bound.
void BM_RainSlideLaidOutAndPlayed(benchmark::State& state) {
  DS_RainOnGlass rain;
  rain.emitter.geometry.quad.SetCentered(D3DXVECTOR3(400, 300, 0), 800, 600);
  rain.emitter.counter.rate.Set(static_cast<unsigned int>(state.range(0)));
  rain.gravity.Set(400);
  rain.direction.Set(270);
  rain.params.size.Set(24);
  rain.keepId = true;
  size_t drops = 0;
  for (auto _ : state) {
    DS_SafePtr<QXI_RenderObj> slide(rain.CreateRenderObject());
    auto* mech = static_cast<QXI_ParticleSystemMech*>(slide.Get());
    for (int frame = 1; frame <= 10; ++frame) mech->Update(static_cast<float>(frame) / 60.0f);
    drops = mech->Controller()->particles.size();
  }
  state.counters["drops"] = static_cast<double>(drops);
}
BENCHMARK(BM_RainSlideLaidOutAndPlayed)->Arg(40)->Arg(0x7FFFFFFF)->Unit(benchmark::kMillisecond);

}  // namespace
