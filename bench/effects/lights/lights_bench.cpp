#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "effects/lights/matrix_rain.h"
#include "effects/lights/ripple_surface.h"

namespace {

// One frame of a 12,000-cell code rain (120 x 100 cells): feeding, reseeding, walking the
// grid and writing every glyph quad into plain memory.
void BM_MatrixRainFrame(benchmark::State& state) {
  std::srand(1);
  MatrixSettings settings;
  settings.cellSize = 8;
  settings.density = 100;
  settings.changingCells = 200;
  settings.randomGlow = 1;
  settings.columnMode = 2;
  settings.glyphCount = 30;
  MatrixRain rain(settings, 952, 792);
  const size_t cells = static_cast<size_t>(rain.grid().Cells());
  std::vector<GlyphQuad> quads;
  quads.reserve(cells);
  std::vector<DX_V::PCT> vertices(4 * cells);
  const GlyphPaint paint{8.0f, 30, rain.grid().width, rain.grid().height, 0xFF0000, 0x00FF00, 1.0f, nullptr};
  const auto frame = [&] {
    quads.clear();
    rain.Feed(false);
    rain.Reseed();
    rain.Advance(quads);
    WriteGlyphQuads(vertices.data(), quads.data(), static_cast<uint32_t>(quads.size()), paint);
  };
  for (int i = 0; i < 200; ++i) frame();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(vertices.data());
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["glyphs"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_MatrixRainFrame);

// One frame of a 65,536-vertex water surface (512 x 128), the most the light makes: four
// wave steps and every vertex written into plain memory, with a ring dropped now and then.
void BM_RippleStep(benchmark::State& state) {
  std::srand(1);
  RippleSurface surface;
  surface.Build(RippleSurface::FitGrid(1.0f, 0, 0), 1.0f);
  std::vector<DX_V::PNCT> vertices(surface.VertexCount());
  const D3DXVECTOR3 eye(0.0f, 120.0f, 0.0f);
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 20 == 0) surface.Drop();
    surface.Step();
    surface.WriteVertices(vertices.data(), eye);
    benchmark::DoNotOptimize(vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(surface.VertexCount());
}
BENCHMARK(BM_RippleStep);

// The console's report, and then the water frame's CPU time over the code rain's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0) cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto rain = cpu_.find("BM_MatrixRainFrame"), water = cpu_.find("BM_RippleStep");
    if (rain == cpu_.end() || water == cpu_.end() || !(rain->second > 0)) return;
    std::printf("water-ring frame / matrix-code frame (CPU): %.2f\n", water->second / rain->second);
  }

 private:
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
