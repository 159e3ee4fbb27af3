#include <benchmark/benchmark.h>

#include <chrono>

#include "frame_timing.h"
#include "paired_fountain.h"
#include "particles_classic/system/particle_system_mech.h"
#include "tests/particles_classic/steady_presets.h"

namespace {

void BM_FountainPairedWithPlainLoop(benchmark::State& state) {
  FountainPairedWithPlainLoop(state, "fountain");
}
BENCHMARK(BM_FountainPairedWithPlainLoop)->Arg(1000)->Arg(16000)->Arg(16384)->Arg(65536);

// One frame of rain on glass at about 1,000 and 16,000 drops: the double step, the merge
// sweep, landings and the quads.
void BM_RainDrops(benchmark::State& state) {
  SteadyRain rain(static_cast<int>(state.range(0)));
  TimePerParticle(
      state, "rain", 180, [&] { rain.Frame(); }, [&] { return rain.system.particles.size(); });
}
BENCHMARK(BM_RainDrops)->Arg(1000)->Arg(16000);

}  // namespace

namespace {

// One frame of each of the other ready-made systems, warm, at about 1,000 and 16,000
// particles: births, deaths and every quad.
template <class Steady>
void RunWarm(benchmark::State& state, const std::string& key, int warmFrames) {
  Steady steady(static_cast<int>(state.range(0)));
  TimePerParticle(
      state, key, warmFrames, [&] { steady.Frame(); }, [&] { return steady.system.particles.size(); });
}

void BM_Vortex(benchmark::State& state) { RunWarm<SteadyVortex>(state, "vortex", 240); }
BENCHMARK(BM_Vortex)->Arg(1000)->Arg(16000);

void BM_Stream(benchmark::State& state) { RunWarm<SteadyStream>(state, "stream", 180); }
BENCHMARK(BM_Stream)->Arg(1000)->Arg(16000);

void BM_Spray(benchmark::State& state) { RunWarm<SteadySpray>(state, "spray", 180); }
BENCHMARK(BM_Spray)->Arg(1000)->Arg(16000);

// Points kept 80 % full: 1,250 and 20,000 points.
void BM_FieldOfPoints(benchmark::State& state) { RunWarm<SteadyPointField>(state, "points", 120); }
BENCHMARK(BM_FieldOfPoints)->Arg(1250)->Arg(20000);

// 333 rays, and 5,333 of the 5,461 the system keeps.
void BM_Rays(benchmark::State& state) { RunWarm<SteadyRays>(state, "rays", 240); }
BENCHMARK(BM_Rays)->Arg(333)->Arg(5333);

// Wanderers each leaving a trail of 10 particles: the wanderers and their trail together.
void BM_FirefliesWithTheirTrail(benchmark::State& state) {
  SteadyFireflies fireflies(static_cast<unsigned int>(state.range(0)));
  TimePerParticle(
      state, "fireflies", 120, [&] { fireflies.Frame(); },
      [&] { return fireflies.system.particles.size() + fireflies.system.tracer.particles.size(); });
}
BENCHMARK(BM_FirefliesWithTheirTrail)->Arg(91)->Arg(1455);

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
