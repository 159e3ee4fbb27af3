#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Frame timing for the particle benchmarks: time per particle, and how it grows with the
// particle count, which is where a system's storage shows (a frame whose memory is
// scattered slows per particle as the system grows; a plain loop hardly does).

// Seconds since `start`.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reports `perParticle` (seconds) as ns_per_particle and, for a run of `key` at a size above
// its smallest (the 1,000-particle one, run first), its ratio to that run's as
// per_particle_over_first.
inline void ReportPerParticle(benchmark::State& state, const std::string& key, double perParticle) {
  struct First {
    int64_t size;
    double perParticle;
  };
  static std::map<std::string, First> first;
  state.counters["ns_per_particle"] = perParticle * 1e9;
  const auto found = first.find(key);
  // Each size runs several times as the library finds its iteration count; the smallest
  // size's last run is the one that counts.
  if (found == first.end() || state.range(0) <= found->second.size) {
    first[key] = {state.range(0), perParticle};
  } else if (found->second.perParticle > 0) {
    state.counters["per_particle_over_first"] = perParticle / found->second.perParticle;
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

// Frames `a` and `b` in turn after `warmFrames` untimed pairs, a pair for each benchmark
// iteration; answers the seconds each spent. Timed side by side, their ratio holds whatever
// the machine's load. With `rewarmA`, an untimed frame of `a` comes before its timed one, so
// that `a` is timed in the caches as when it runs alone, not after `b` has put it out of them.
template <class A, class B>
std::pair<double, double> FramesInTurn(benchmark::State& state, int warmFrames, A& a, B& b,
                                       bool rewarmA = false) {
  for (int i = 0; i < warmFrames; ++i) {
    a.Frame();
    b.Frame();
  }
  double ta = 0, tb = 0;
  for (auto _ : state) {
    if (rewarmA) {
      state.PauseTiming();
      a.Frame();
      state.ResumeTiming();
    }
    auto start = std::chrono::steady_clock::now();
    a.Frame();
    ta += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    b.Frame();
    tb += SecondsSince(start);
  }
  return {ta, tb};
}

// Scatters the heap as a long-running player's would be after other work: blocks of mixed
// sizes, from both the heap and the thread's free lists, allocated interleaved and half of
// them freed in a shuffled order. The other half stays allocated while the churn lives, so
// the holes stay where they are.
class HeapChurn {
 public:
  HeapChurn();
  ~HeapChurn();
  HeapChurn(const HeapChurn&) = delete;
  HeapChurn& operator=(const HeapChurn&) = delete;

 private:
  struct Block {
    void* memory;
    size_t bytes;
    bool pooled;
  };
  std::vector<Block> kept_;
};
