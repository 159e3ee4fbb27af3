#include <benchmark/benchmark.h>

#include <type_traits>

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
    auto* variator = new QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF>();
    variator->index = 2;
    variator->factor.param->base.Set(50);
    emitter->effects.Value().push_back(DS_SafePtr<QXI_ParticlSystem_Effect>(variator));
    emitter->effects.Value().push_back(
        DS_SafePtr<QXI_ParticlSystem_Effect>(new QXI_PtclSysEffect<QXI_PtclSysEffect_Spin>()));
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

// One frame of the system and one of the plain loop doing the same arithmetic, in turn;
// the ratio of their times is the figure that counts, whatever the machine's load.
template <class System>
void BM_FramePairedWithPlainLoop(benchmark::State& state) {
  const auto live = static_cast<unsigned int>(state.range(0));
  System system(live);
  PlainNodeFrame plain(live, kDrawn<System>);
  for (int i = 0; i < kWarmFrames; ++i) {
    system.Frame();
    plain.Frame();
  }
  double own = 0, loop = 0;
  for (auto _ : state) {
    const auto times = TimePaired([&] { system.Frame(); }, [&] { plain.Frame(); }, 1);
    own += times.first;
    loop += times.second;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["ns_per_particle"] = own / frames / live * 1e9;
  state.counters["plain_ns_per_particle"] = loop / frames / live * 1e9;
  state.counters["ratio"] = own / loop;
}
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyEffectPoints)->Arg(1000)->Arg(16384)->Arg(65536);
BENCHMARK_TEMPLATE(BM_FramePairedWithPlainLoop, SteadyNodeSystem)->Arg(1000)->Arg(16384)->Arg(65536);

// The cost of a particle at 16,000 over its cost at 1,000, both systems warm and framed in
// turn in one process; with an argument of 1, after the heap has been scattered.
template <class System>
void BM_PerParticleGrowth(benchmark::State& state) {
  if (state.range(0)) ChurnHeap();
  System small(1000), large(16000);
  for (int i = 0; i < kWarmFrames; ++i) {
    small.Frame();
    large.Frame();
  }
  double tSmall = 0, tLarge = 0;
  for (auto _ : state) {
    const auto times = TimePaired([&] { small.Frame(); }, [&] { large.Frame(); }, 1);
    tSmall += times.first;
    tLarge += times.second;
  }
  state.counters["growth"] = (tLarge / 16000) / (tSmall / 1000);
}
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyEffectPoints)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_PerParticleGrowth, SteadyNodeSystem)->Arg(0)->Arg(1);

}  // namespace
