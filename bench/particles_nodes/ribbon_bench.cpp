/*
 * Times ribbon and strip building for node particles in three setups: trails behind 200 circling
 * leaders, 11-point line ribbons for 1,000 particles, and 50 fractal curves whose parents are
 * replaced when they die. StripWriter turns each stripe's points into strip vertices and indices
 * the way the trace node does, reusing its buffers across frames. The trace and fractal benchmarks
 * run 120 untimed frames first, so the trails fill and births balance deaths.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/graphs/keyed_graphs.h"
#include "particles_nodes/nodes/line_ribbon.h"
#include "particles_nodes/nodes/trace_node.h"
#include "particles_nodes/physics/curve_physics.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "player/render/strip_builder.h"

namespace {

// Strips of every stripe of `stripes` into plain memory, as the trace node builds them.
struct StripWriter {
  void Write(const std::vector<StripeRecord>& stripes) {
    // The write offsets restart at zero on each call, so each frame overwrites the last one's
    // strips; the buffers grow but never shrink, so allocation stops once the longest frame has
    // been seen.
    size_t v = 0, i = 0;
    for (const StripeRecord& stripe : stripes) {
      const ParticleList& list = stripe.points->particles;
      // A stripe of fewer than two points makes no segment, and skipping it keeps `list.size() -
      // 1` from wrapping around in the index count below.
      if (list.size() < 2) continue;
      // The point and side buffers are sized to the longest stripe met so far.
      points.resize(std::max(points.size(), list.size()));
      sides.resize(points.size());
      for (size_t k = 0; k < list.size(); ++k)
        points[k] = {list[k]->GetWorldPosition(), list[k]->size / 2,
                     TraceVertexColour(0x80FF40, list[k]->alpha), 0};
      MakeStripSides(points.data(), list.size(), sides.data());
      // Each point takes four vertices and each segment 15 indices, so a stripe of 33 points adds
      // 132 vertices and 480 indices.
      vertices.resize(std::max(vertices.size(), v + 4 * list.size()));
      indices.resize(std::max(indices.size(), i + 15 * (list.size() - 1)));
      WriteStripVertices(points.data(), sides.data(), 0, list.size(), &vertices[v]);
      // The stripe's first vertex `v` is the base, so its indices point into the shared vertex
      // array.
      WriteStripIndices(sides.data(), 0, list.size(), static_cast<uint16_t>(v), &indices[i]);
      v += 4 * list.size();
      i += 15 * (list.size() - 1);
    }
  }
  std::vector<StripPoint> points;
  std::vector<StripSide> sides;
  std::vector<DX_V::PCT2> vertices;
  std::vector<uint16_t> indices;
};

// 200 leaders circling at 60 frames a second, each dragging a trail of a second: the
// trails' update, then every strip written.
void BM_TwoHundredTraces(benchmark::State& state) {
  QXI_PtclSysPhys_TraceLine trace;
  ParticleList leaders;
  for (int i = 0; i < 200; ++i) {
    DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(0, 0, 0)));
    p->Update(0);
    leaders.push_back(p);
    trace.AddStripe(p);
  }
  StripWriter writer;
  ParticleList out;
  float time = 0;
  auto frame = [&] {
    time += 1 / 60.0f;
    for (size_t i = 0; i < leaders.size(); ++i) {
      // Each leader turns at 3 rad/s on a circle of radius 200, offset by its index; for example,
      // leader 1 at one second has angle 4.
      const float a = time * 3 + static_cast<float>(i);
      leaders[i]->position = D3DXVECTOR3(200 * std::cos(a), 200 * std::sin(a), 0);
      leaders[i]->Update(1 / 60.0f);
    }
    trace.Update(ParticleList(), 1 / 60.0f, out);
    writer.Write(trace.stripes);
  };
  for (int i = 0; i < 120; ++i) frame();
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TwoHundredTraces);

// Ribbons of 11 points for 1,000 line particles: the points drawn afresh, then each
// particle's vertices and indices.
void BM_LineRibbons(benchmark::State& state) {
  LineRibbonParams ribbon;
  std::vector<GraphKey> keys;
  // The keys run 0, 10, …, 100, with widths falling from 1 to 0.5; for example, i = 4 gives (40,
  // 0.8).
  for (int i = 0; i <= 10; ++i) keys.push_back({static_cast<float>(i * 10), 1.0f - i / 20.0f});
  auto* graph = new QXI_VGraph_Line();
  graph->SetKeys(keys);
  ribbon.width.graph.SetGraph(DS_SafePtr<QXI_VGraph>(graph));
  ribbon.width.spread.Set(30);
  std::vector<RibbonPoint> points;
  const size_t count = 1000;
  std::vector<DX_V::PCT2> vertices(count * RibbonVertexCount(11));
  std::vector<uint16_t> indices(3 * RibbonTriangleCount(11) * 2048);
  D3DXMATRIX world;
  D3DXMatrixRotationZ(&world, 0.3f);
  for (auto _ : state) {
    // The points are made once per iteration and shared by all 1,000 particles; only each
    // particle's vertex and index slots differ.
    ribbon.MakePoints(points);
    for (size_t i = 0; i < count; ++i)
      WriteRibbonVertices(points, world, D3DXVECTOR4(1, 0.5f, 0.25f, 1),
                          &vertices[i * RibbonVertexCount(11)]);
    for (size_t i = 0; i < count; ++i)
      WriteRibbonIndices(11, static_cast<uint16_t>(i * RibbonVertexCount(11)),
                         &indices[i * 3 * RibbonTriangleCount(11)]);
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_LineRibbons);

// 50 fractal bolts of 33 points, each reborn when its parent dies: the curves' update,
// then their strips.
void BM_FiftyFractalCurves(benchmark::State& state) {
  QXI_PtclSysPhys_FractalCurv fractal;
  // `parents` starts as 50 null pointers, so the first frame makes all 50 parents and emits a
  // curve for each.
  ParticleList parents(50);
  ParticleList born(1), out;
  int made = 0;
  auto parent = [&] {
    DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(0, 0, 0)));
    // Lifetimes step from 0.25 s to 1.25 s (made = 15 gives 0.75 s), so parents die on different
    // frames.
    AttachTransform<PtclTr_MaxAge>(*p, 0.25f + static_cast<float>(made++ % 31) / 30);
    p->Update(0);
    return p;
  };
  StripWriter writer;
  auto frame = [&] {
    for (auto& p : parents) {
      // A parent is replaced when its slot is null or its update returns false; `born` holds one
      // entry, reused for each emission.
      if (p && p->Update(1 / 60.0f)) continue;
      p = parent();
      born[0] = p;
      fractal.Emit(born, out);
    }
    fractal.Update(ParticleList(), 1 / 60.0f, out);
    writer.Write(fractal.stripes);
  };
  for (int i = 0; i < 120; ++i) frame();
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FiftyFractalCurves);

}  // namespace
