#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

// Frame timing for the particle benchmarks: time per particle, and how it grows with the
// particle count, which is where a system's storage shows (a frame whose memory is
// scattered slows per particle as the system grows; a plain loop hardly does).

// Seconds since `start`.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reports `perParticle` (seconds) as ns_per_particle and, for a run that is not the first
// of `key`, its ratio to the first run's (the 1,000-particle one, registered first) as
// per_particle_over_first.
inline void ReportPerParticle(benchmark::State& state, const std::string& key, double perParticle) {
  static std::map<std::string, double> first;
  state.counters["ns_per_particle"] = perParticle * 1e9;
  const auto found = first.find(key);
  if (found == first.end()) {
    first[key] = perParticle;
  } else if (found->second > 0) {
    state.counters["per_particle_over_first"] = perParticle / found->second;
  }
}

// Runs `frame` for each benchmark iteration after `warmFrames` untimed ones, and reports the
// mean live count `live` answers and the time per particle.
template <class Frame, class Live>
void TimePerParticle(benchmark::State& state, const std::string& key, int warmFrames, Frame&& frame,
                     Live&& live) {
  for (int i = 0; i < warmFrames; ++i) frame();
  double particles = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    seconds += SecondsSince(start);
    particles += static_cast<double>(live());
  }
  state.counters["particles"] = particles / static_cast<double>(state.iterations());
  ReportPerParticle(state, key, particles > 0 ? seconds / particles : 0);
}

// Scatters the heap as a long-running player's would be after other work: blocks of mixed
// sizes, from both the heap and the particle free lists, allocated interleaved and half of
// them freed in a shuffled order. The other half stays allocated for the process's life,
// so the holes stay where they are.
void ScatterHeap();
