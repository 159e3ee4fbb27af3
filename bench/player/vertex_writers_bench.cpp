/*
 * Times the shared vertex and index builders against hand-written loops that fill the same
 * buffers, so each pair's items per second show what the builder adds. Each benchmark allocates
 * its buffer once, outside the timed loop, and rewrites all of it on every iteration.
 * DoNotOptimize and ClobberMemory then mark the stores as used, so they are not dropped.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "player/render/vertex_writers.h"

// The builders against plain loops that write the same bytes: what the shared builders
// cost over the simplest code that could do their job.

namespace {

// Ten thousand quads give 40,000 corner vertices and 60,000 indices per pass.
constexpr int kQuads = 10000;

}  // namespace

static void BM_RectCorners(benchmark::State& state) {
  std::vector<DX_V::PC> vertices(4 * kQuads);
  for (auto _ : state) {
    for (int q = 0; q < kQuads; ++q)
      WriteRectCorners(&vertices[4 * q], {static_cast<float>(q), 0, 8, 8}, 0xFF808080);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  // Counts quads rather than vertices, so both rectangle benchmarks report the same unit.
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RectCorners);

static void BM_RectCornersPlainLoop(benchmark::State& state) {
  std::vector<DX_V::PC> vertices(4 * kQuads);
  for (auto _ : state) {
    DX_V::PC* v = vertices.data();
    // Each quad q is an 8 by 8 square starting at x = q. For q = 3 the corners are (3, 8), (3, 0),
    // (11, 8) and (11, 0), each with third field 0 and the same colour.
    for (int q = 0; q < kQuads; ++q, v += 4) {
      const float x = static_cast<float>(q);
      v[0] = {x, 8, 0, 0xFF808080};
      v[1] = {x, 0, 0, 0xFF808080};
      v[2] = {x + 8, 8, 0, 0xFF808080};
      v[3] = {x + 8, 0, 0, 0xFF808080};
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RectCornersPlainLoop);

static void BM_QuadIndices(benchmark::State& state) {
  std::vector<uint16_t> indices(6 * kQuads);
  for (auto _ : state) {
    WriteQuadIndices(indices.data(), 0, kQuads);
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_QuadIndices);

// A 100 x 100 grid: 10,000 cells.
static void BM_GridFill(benchmark::State& state) {
  // A grid of 100 cells a side needs 101 vertices a side, one at each line crossing.
  std::vector<DX_V::PT> vertices(101 * 101);
  const GridCorner c0{0, 600, 0, 0, 1}, c1{0, 0, 0, 0, 0}, c2{800, 600, 0, 1, 1}, c3{800, 0, 0, 1, 0};
  for (auto _ : state) {
    FillGrid(vertices.data(), 100, 100, c0, c1, c2, c3);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_GridFill);

// The same axis-aligned grid written directly, with no bilinear blend.
static void BM_GridFillPlainLoop(benchmark::State& state) {
  std::vector<DX_V::PT> vertices(101 * 101);
  for (auto _ : state) {
    DX_V::PT* v = vertices.data();
    // Column j steps 8 units across and row i steps 6 units down from 600, with texture
    // coordinates in step. For example, j = 50 and i = 25 give x 400, y 450, u 0.5 and v 0.75,
    // inside the span of the corners used above.
    for (int j = 0; j <= 100; ++j) {
      const float x = 8.0f * j, u = j / 100.0f;
      for (int i = 0; i <= 100; ++i) *v++ = {x, 600 - 6.0f * i, 0, u, 1 - i / 100.0f};
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_GridFillPlainLoop);
