#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/particles_classic/frame_timing.h"
#include "effects/lights/matrix_rain.h"
#include "effects/lights/ripple_surface.h"

namespace {

// A 12,000-cell code rain (120 x 100 cells); each frame feeds, reseeds, walks the grid and
// writes every glyph quad into plain memory.
struct CodeRainFrames {
  CodeRainFrames() : rain(SeededSettings(), 952, 792) {
    quads.reserve(Cells());
    vertices.resize(4 * Cells());
    for (int i = 0; i < 200; ++i) Frame();
  }
  // The settings, with the draws started from seed 1 for the rain made from them.
  static MatrixSettings SeededSettings() {
    std::srand(1);
    MatrixSettings settings;
    settings.cellSize = 8;
    settings.density = 100;
    settings.changingCells = 200;
    settings.randomGlow = 1;
    settings.columnMode = 2;
    settings.glyphCount = 30;
    return settings;
  }
  size_t Cells() const { return static_cast<size_t>(rain.grid().Cells()); }
  void Frame() {
    const GlyphPaint paint{8.0f, 30,     rain.grid().width, rain.grid().height, 0xFF0000, 0x00FF00,
                           1.0f, nullptr};
    quads.clear();
    rain.Feed(false);
    rain.Reseed();
    rain.Advance(quads);
    WriteGlyphQuads(vertices.data(), quads.data(), static_cast<uint32_t>(quads.size()), paint);
    benchmark::DoNotOptimize(vertices.data());
  }

  MatrixRain rain;
  std::vector<GlyphQuad> quads;
  std::vector<DX_V::PCT> vertices;
};

// A 65,536-vertex water surface (512 x 128), the most the light makes; each frame takes four
// wave steps and writes every vertex into plain memory, with a ring dropped now and then.
struct WaterFrames {
  WaterFrames() {
    std::srand(1);
    surface.Build(RippleSurface::FitGrid(1.0f, 0, 0), 1.0f);
    vertices.resize(surface.VertexCount());
  }
  void Frame() {
    if (++frame % 20 == 0) surface.Drop();
    surface.Step();
    surface.WriteVertices(vertices.data(), D3DXVECTOR3(0.0f, 120.0f, 0.0f));
    benchmark::DoNotOptimize(vertices.data());
  }

  RippleSurface surface;
  std::vector<DX_V::PNCT> vertices;
  int frame = 0;
};

void BM_MatrixRainFrame(benchmark::State& state) {
  CodeRainFrames rain;
  for (auto _ : state) rain.Frame();
  state.counters["cells"] = static_cast<double>(rain.Cells());
  state.counters["glyphs"] = static_cast<double>(rain.quads.size());
}
BENCHMARK(BM_MatrixRainFrame);

void BM_RippleStep(benchmark::State& state) {
  WaterFrames water;
  for (auto _ : state) water.Frame();
  state.counters["vertices"] = static_cast<double>(water.surface.VertexCount());
}
BENCHMARK(BM_RippleStep);

// The water-ring frame's time over the code rain's, the two framed in turn.
void BM_WaterFrameOverCodeRain(benchmark::State& state) {
  CodeRainFrames rain;
  WaterFrames water;
  const auto seconds = FramesInTurn(state, 0, water, rain);
  state.counters["ratio"] = seconds.second > 0 ? seconds.first / seconds.second : 0;
}
BENCHMARK(BM_WaterFrameOverCodeRain);

}  // namespace
