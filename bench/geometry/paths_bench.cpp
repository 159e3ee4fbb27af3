#include <benchmark/benchmark.h>
#include <d3dx9math.h>

#include <cmath>

#include "geometry/paths/curve_tracker.h"
#include "geometry/paths/spline_path.h"

namespace {

// A winding path of `nodes` nodes, sampled at the default 20 per segment.
void MakeWindingPath(SplinePath& path, int nodes) {
  for (int i = 0; i < nodes; ++i) {
    const float x = 40.0f * static_cast<float>(i);
    path.InsertPoint(DX_SmartPnt(D3DXVECTOR3(x, 100.0f * std::sin(0.7f * static_cast<float>(i)), 0)),
                     nullptr);
  }
  path.Rebuild();
}

}  // namespace

// Resampling after the nodes change, as an animated path does every frame.
static void BM_SplinePathRebuild(benchmark::State& state) {
  SplinePath path;
  MakeWindingPath(path, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    path.Rebuild();
    benchmark::DoNotOptimize(path.Samples().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(path.Samples().size()));
}
BENCHMARK(BM_SplinePathRebuild)->Arg(8)->Arg(64);

// One follower advancing along the whole path in small steps, as particles on a path do.
static void BM_TrackerWalk(benchmark::State& state) {
  SplinePath path;
  MakeWindingPath(path, static_cast<int>(state.range(0)));
  const float step = path.GetLength() / 1000.0f;
  D3DXVECTOR3 position, direction;
  int64_t steps = 0;
  for (auto _ : state) {
    CurveTracker tracker(path.Samples());
    while (tracker.Advance(position, direction, step)) ++steps;
    benchmark::DoNotOptimize(position);
  }
  state.SetItemsProcessed(steps);
}
BENCHMARK(BM_TrackerWalk)->Arg(8)->Arg(64);
