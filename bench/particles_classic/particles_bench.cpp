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

// One frame of about 3,500 particles streaming along a path: the trackers, the band's
// taper and wobble, and every quad.
void BM_PathThousandASecond(benchmark::State& state) {
  SteadyPath path(1000);
  for (int i = 0; i < 400; ++i) path.Frame();
  for (auto _ : state) path.Frame();
  state.counters["particles"] = static_cast<double>(path.system.particles.size());
}
BENCHMARK(BM_PathThousandASecond);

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
