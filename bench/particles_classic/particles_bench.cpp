#include <benchmark/benchmark.h>

#include "frame_timing.h"
#include "tests/particles_classic/steady_field.h"
#include "tests/particles_classic/steady_system.h"

namespace {

// One frame of about 1,000 and 16,000 live particles, births and deaths included.
void BM_AdvanceParticles(benchmark::State& state) {
  SteadySystem system(static_cast<unsigned int>(state.range(0)));
  TimePerParticle(
      state, "particles", 120, [&] { system.Frame(); }, [&] { return system.live.size(); });
}
BENCHMARK(BM_AdvanceParticles)->Arg(1000)->Arg(16000);

}  // namespace

namespace {

// One frame of a through-space field of about 1,000 and 16,000 particles: the step, births
// and deaths, and every quad written in perspective.
void BM_ThroughSpace(benchmark::State& state) {
  SteadyField field(static_cast<int>(state.range(0)));
  TimePerParticle(
      state, "through space", 400, [&] { field.Frame(); }, [&] { return field.field.particles.size(); });
}
BENCHMARK(BM_ThroughSpace)->Arg(1000)->Arg(16000);

}  // namespace

#include "tests/particles_classic/steady_lines.h"

namespace {

// One frame of a 5,000-quad ribbon with its tapers.
void BM_RibbonFiveThousandQuads(benchmark::State& state) {
  SteadyRibbon ribbon(50);
  for (auto _ : state) ribbon.Frame();
  state.counters["quads"] = static_cast<double>(ribbon.written);
}
BENCHMARK(BM_RibbonFiveThousandQuads);

// One frame of a shooting line with about 50 shots: the step and every ribbon written.
void BM_ShootingLineFiftyShots(benchmark::State& state) {
  SteadyShots shots;
  for (int i = 0; i < 240; ++i) shots.Frame();
  for (auto _ : state) shots.Frame();
  state.counters["shots"] = static_cast<double>(shots.line.shots.size());
}
BENCHMARK(BM_ShootingLineFiftyShots);

}  // namespace

#include "tests/particles_classic/steady_paths.h"

namespace {

// One frame of about 1,000 and 16,000 particles streaming along a path (3.5 s of births):
// the trackers, the band's taper and wobble, and every quad.
void BM_Path(benchmark::State& state) {
  SteadyPath path(static_cast<unsigned int>(state.range(0)));
  TimePerParticle(
      state, "path", 400, [&] { path.Frame(); }, [&] { return path.system.particles.size(); });
}
BENCHMARK(BM_Path)->Arg(286)->Arg(4571);

// One frame of a trace dropping 200 particles a second, restarting its walk every second.
void BM_TraceTwoHundredASecond(benchmark::State& state) {
  SteadyTrace trace;
  for (int i = 0; i < 400; ++i) trace.Frame();
  for (auto _ : state) trace.Frame();
  state.counters["particles"] = static_cast<double>(trace.system.particles.size());
}
BENCHMARK(BM_TraceTwoHundredASecond);

// One frame of a waving line: 100 segments and its head.
void BM_WavingLine(benchmark::State& state) {
  SteadyWave wave;
  for (auto _ : state) wave.Frame();
  state.counters["quads"] = static_cast<double>(wave.written);
}
BENCHMARK(BM_WavingLine);

}  // namespace

#include "particles_classic/emitters/pos_arr_imitter.h"

namespace {

// One frame of a fixed-points emitter holding 1,000 and 65,536 points with a live particle
// on a quarter of them: the older half dies, giving its slots back, and as many are born
// on slots drawn from the free list of the other points. Births and deaths are made in a
// storage of their own, as a system's run-time object makes them.
void BM_FixedPointBirths(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  FreeListStorage storage;  // before the lists, which free into it
  QXI_PosArrImitter emitter;
  for (int i = 0; i < points; ++i) {
    emitter.slots.push_back({static_cast<float>(i), 0, 0, nullptr});
    emitter.freeSlots.push_back(i);
  }
  ParticleList live;
  {
    FreeListStorage::Scope scope(storage);
    live = emitter.CreateParticles(points / 4);
  }
  const int turnover = points / 8;
  TimePerParticle(
      state, "fixed points", 8,
      [&] {
        FreeListStorage::Scope scope(storage);
        for (int i = 0; i < turnover; ++i) live.pop_front();
        ParticleList born = emitter.CreateParticles(turnover);
        live.splice(live.end(), born);
      },
      [&] { return turnover; });
}
BENCHMARK(BM_FixedPointBirths)->Arg(1000)->Arg(65536);

}  // namespace
