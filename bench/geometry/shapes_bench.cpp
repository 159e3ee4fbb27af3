/*
 * Benchmarks random sampling of shapes: each iteration draws one random point and asks for the
 * normal there, for a rectangle, sector, spiral, polyline and stripe. A separate benchmark times
 * one emitted point and direction of a sector figure. Curve-based shapes are built from a
 * sine-winding node list at 8 and 64 nodes, so the timings show how the normal's nearest-point
 * search grows with the segment count. Random draws are seeded with 1 before timing, so each run
 * samples the same sequence of points.
 */
#include <benchmark/benchmark.h>
#include <d3dx9math.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "geometry/figures/vfigure.h"
#include "geometry/registration.h"
#include "geometry/shapes/area_shapes.h"
#include "geometry/shapes/curve_shapes.h"
#include "geometry/shapes/spiral.h"
#include "geometry/shapes/stripe.h"

namespace {

// A winding polyline of `nodes` corners.
void AddWindingNodes(QXI_VGeom2D_NodeDefined& shape, int nodes) {
  for (int i = 0; i < nodes; ++i) {
    const float x = 40.0f * static_cast<float>(i);
    // x steps by 40 per node and y follows a sine of amplitude 100, so node 1 sits at about (40,
    // 64.4).
    shape.AddNode(DX_SmartPnt(D3DXVECTOR3(x, 100.0f * std::sin(0.7f * static_cast<float>(i)), 0)));
  }
}

// One random point and its normal per particle, as an emitter starts particles on a shape.
void SampleShape(benchmark::State& state, const QXI_VGeom2D& shape) {
  std::srand(1);
  D3DXVECTOR3 point;
  for (auto _ : state) {
    shape.RandomPoint(point);
    // The normal goes through DoNotOptimize so that neither the sample nor the normal search is
    // optimised away.
    benchmark::DoNotOptimize(shape.NormalAt(point));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_RectSample(benchmark::State& state) { SampleShape(state, QXI_VGeom2D_Rect()); }
BENCHMARK(BM_RectSample);

static void BM_SectorSample(benchmark::State& state) {
  QXI_VGeom2D_Sector sector;
  sector.innerRadius.Set(100);
  SampleShape(state, sector);
}
BENCHMARK(BM_SectorSample);

static void BM_SpiralSample(benchmark::State& state) { SampleShape(state, QXI_VGeom2D_Spiral()); }
BENCHMARK(BM_SpiralSample);

// The normal of a curve shape searches every segment for the nearest point.
static void BM_PolylineSample(benchmark::State& state) {
  QXI_VGeom2D_Polyline line;
  AddWindingNodes(line, static_cast<int>(state.range(0)));
  SampleShape(state, line);
}
BENCHMARK(BM_PolylineSample)->Arg(8)->Arg(64);

static void BM_StripeSample(benchmark::State& state) {
  // Registration runs before the stripe and its spline are built, and this is the only benchmark
  // here that calls it.
  RegisterGeometryClasses();
  QXI_VGeom2D_Stripe stripe;
  auto line = std::make_unique<QXI_VGeom2D_BSpline>();
  AddWindingNodes(*line, static_cast<int>(state.range(0)));
  // release() gives up the unique_ptr's ownership, so from here the spline is held only through
  // the DS_SafePtr the stripe keeps.
  stripe.curve.Set(DS_SafePtr<QXI_VGeom2D_Curve>(line.release()));
  stripe.width.base.Set(30);
  SampleShape(state, stripe);
}
BENCHMARK(BM_StripeSample)->Arg(8)->Arg(64);

static void BM_FigureEmit(benchmark::State& state) {
  QXI_VFigure_Sector sector;
  sector.innerRadius.Set(20);
  sector.outerRadius.Set(100);
  sector.sector.spread.Set(90);
  std::srand(1);
  D3DXVECTOR3 position(0, 0, 0), direction;
  for (auto _ : state) {
    // The same starting position is passed on every iteration, and only the emitted direction is
    // kept alive for the optimiser.
    sector.EmitPoint(position, direction, true);
    benchmark::DoNotOptimize(direction);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FigureEmit);
