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
// born at `live` per second and living a second (on average): a point set with its effects,
// not drawn.
struct SteadyEffectPoints {
  SteadyEffectPoints(unsigned int live, Lifetimes lifetimes) : emitter(new QXI_PtclSysNode_Emitter()) {
    emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(MakeSteadySource(live, lifetimes));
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

constexpr int kWarmFrames = 40;  // past the longest lifetime: births and deaths balance

// One frame of the system and one of the plain loop doing the same arithmetic.
template <class System, Lifetimes kLifetimes>
void BM_FramePairedWithPlainLoop(benchmark::State& state) {
  const auto live = static_cast<unsigned int>(state.range(0));
  System system(live, kLifetimes);
  PlainNodeFrame plain(live, kDrawn<System>, kLifetimes == Lifetimes::kVaried);
  const auto seconds = FramesInTurn(state, kWarmFrames, system, plain);
  const double particles = static_cast<double>(state.iterations()) * live;
  state.counters["ns_per_particle"] = seconds.first / particles * 1e9;
  state.counters["plain_ns_per_particle"] = seconds.second / particles * 1e9;
  state.counters["ratio"] = seconds.second > 0 ? seconds.first / seconds.second : 0;
}
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyEffectPoints, Lifetimes::kEqual)
    ->Arg(1000)
    ->Arg(16384)
    ->Arg(65536);
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyEffectPoints, Lifetimes::kVaried)
    ->Arg(1000)
    ->Arg(16384)
    ->Arg(65536);
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyNodeSystem, Lifetimes::kEqual)
    ->Arg(1000)
    ->Arg(16384)
    ->Arg(65536);
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyNodeSystem, Lifetimes::kVaried)
    ->Arg(1000)
    ->Arg(16384)
    ->Arg(65536);

// The cost of a particle at the second argument's count over its cost at 1,000, the two
// systems framed in turn in one process, the small one timed in the caches as it would be
// alone; with a first argument of 1, after other work has scattered the heap.
template <class System, Lifetimes kLifetimes>
void BM_PerParticleGrowth(benchmark::State& state) {
  std::unique_ptr<HeapChurn> churn;
  if (state.range(0)) churn = std::make_unique<HeapChurn>();
  const auto count = static_cast<unsigned int>(state.range(1));
  System small(1000, kLifetimes), large(count, kLifetimes);
  const auto seconds = FramesInTurn(state, kWarmFrames, small, large, true);
  state.counters["growth"] = seconds.first > 0 ? (seconds.second / count) / (seconds.first / 1000) : 0;
}
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyEffectPoints, Lifetimes::kEqual)
    ->Args({0, 16000})
    ->Args({1, 16000})
    ->Args({0, 65536});
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyEffectPoints, Lifetimes::kVaried)
    ->Args({0, 16000})
    ->Args({1, 16000})
    ->Args({0, 65536});
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyNodeSystem, Lifetimes::kEqual)
    ->Args({0, 16000})
    ->Args({1, 16000})
    ->Args({0, 65536});
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyNodeSystem, Lifetimes::kVaried)
    ->Args({0, 16000})
    ->Args({1, 16000})
    ->Args({0, 65536});

}  // namespace
