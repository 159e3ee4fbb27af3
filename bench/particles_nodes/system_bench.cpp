#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>

#include "bench/particles_classic/frame_timing.h"
#include "bench/particles_nodes/plain_frames.h"
#include "tests/particles_nodes/steady_nodes.h"

namespace {

// A source under the root whose own particles carry the random alpha factor and the spin,
// born at `live` per second and living a second: a point set with its effects, not drawn.
struct SteadyEffectPoints {
  explicit SteadyEffectPoints(unsigned int live) : emitter(new QXI_PtclSysNode_Emitter()) {
    auto* source = new QXI_PtclSysPhys_Source();
    source->emitCount.base.Set(live);
    emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(source);
    AddAlphaFactorAndSpin(emitter->effects);
    emitter->parent = system.root.Get();
    system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(emitter));
    obj.reset(static_cast<QXI_PtclSys_Obj*>(system.CreateRenderObject()));
  }

  void Frame() {
    time += 0.05f;
    obj->Update(time);
  }

  QXI_PtclSys_Constructor system;
  QXI_PtclSysNode_Emitter* emitter;  // owned by the tree
  std::unique_ptr<QXI_PtclSys_Obj> obj;
  float time = 0;
};

// The picture fill: the same with a picture per particle, its quads written each frame.
template <class System>
constexpr bool kDrawn = std::is_same<System, SteadyNodeSystem>::value;

constexpr int kWarmFrames = 30;  // past the one-second lifetime: births and deaths balance

// Frames `a` and `b` in turn, once warm, a pair for each benchmark iteration; answers the
// seconds each spent. Timed side by side, their ratio holds whatever the machine's load.
// With `rewarmA`, an untimed frame of `a` comes before its timed one, so that `a` is timed
// in the caches as when it runs alone, not after `b` has put it out of them.
template <class A, class B>
std::pair<double, double> FramesInTurn(benchmark::State& state, A& a, B& b, bool rewarmA = false) {
  for (int i = 0; i < kWarmFrames; ++i) {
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

// One frame of the system and one of the plain loop doing the same arithmetic.
template <class System>
void BM_FramePairedWithPlainLoop(benchmark::State& state) {
  const auto live = static_cast<unsigned int>(state.range(0));
  System system(live);
  PlainNodeFrame plain(live, kDrawn<System>);
  const auto seconds = FramesInTurn(state, system, plain);
  const double particles = static_cast<double>(state.iterations()) * live;
  state.counters["ns_per_particle"] = seconds.first / particles * 1e9;
  state.counters["plain_ns_per_particle"] = seconds.second / particles * 1e9;
  state.counters["ratio"] = seconds.second > 0 ? seconds.first / seconds.second : 0;
}
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyEffectPoints)->Arg(1000)->Arg(16384)->Arg(65536);
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyNodeSystem)->Arg(1000)->Arg(16384)->Arg(65536);

// The cost of a particle at 16,000 over its cost at 1,000, the two systems framed in turn
// in one process, the small one timed in the caches as it would be alone; with an argument
// of 1, after other work has scattered the heap.
template <class System>
void BM_PerParticleGrowth(benchmark::State& state) {
  std::unique_ptr<HeapChurn> churn;
  if (state.range(0)) churn = std::make_unique<HeapChurn>();
  System small(1000), large(16000);
  const auto seconds = FramesInTurn(state, small, large, true);
  state.counters["growth"] = seconds.first > 0 ? (seconds.second / 16000) / (seconds.first / 1000) : 0;
}
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyEffectPoints)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyNodeSystem)->Arg(0)->Arg(1);

}  // namespace
