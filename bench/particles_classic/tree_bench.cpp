#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "geometry/registration.h"
#include "particles_classic/tree/tree_curve.h"
#include "particles_classic/tree/tree_leaf.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_classic/tree/tree_trace.h"
#include "particles_nodes/geometry/emit_shapes.h"
#include "particles_nodes/geometry/follower_geometry.h"

namespace {

// A stem under the seed with a leaf that gives every stem particle one quad.
struct TreeOfStem {
  explicit TreeOfStem(QXI_PtclSys_Geometry* stemGeometry) {
    RegisterGeometryClasses();
    stem->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(stemGeometry);
    auto* point = new QXI_PSGeometry_Point();
    point->SizeJitter.base.Set(100);
    leaf->geometry = DS_SafePtr<QXI_PtclSys_Geometry>(point);
    leaf->size.Set(8);
    stem->children.Value().push_back(DS_SafePtr<QXI_PSTree_Node>(leaf));
    leaf->SetParent(stem.Get());
    seeds.push_back(DS_SafePtr<PtclSysParticle>(new PtclSysParticle()));
    stem->TakeParticle(seeds[0]);
  }

  DS_SafePtr<QXI_PSTree_Stem> stem{new QXI_PSTree_Stem()};
  QXI_PSTree_Leaf* leaf = new QXI_PSTree_Leaf();
  ParticleList seeds;
};

// A wandering swarm of `count` particles.
QXI_PtclSys_Geometry* Swarm(unsigned int count) {
  auto* swarm = new QXI_PSGeometry_Swarm();
  swarm->Count.Set(count);
  swarm->Width.Set(400);
  swarm->Height.Set(300);
  swarm->WanderSpeed.Set(500);
  return swarm;
}

struct SwarmTree : TreeOfStem {
  explicit SwarmTree(unsigned int count) : TreeOfStem(Swarm(count)) {}
};

// A sector emitting `count` / 2 particles a second that live 2 seconds: `count` alive once warm.
QXI_PtclSys_Geometry* Sector(unsigned int count) {
  auto* sector = new QXI_PSGeomEmit_Sector();
  sector->Count.Set(count / 2);
  sector->Lifetime.Set(2.0f);
  sector->Speed.Set(100);
  sector->Sector.Set(90);
  sector->Sector.spread.Set(60);
  return sector;
}

// One frame of the tree: the swarm and the leaf advance.
void BM_TreeSwarmUpdate(benchmark::State& state) {
  SwarmTree tree(static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) tree.stem->Update(1 / 60.0f, tree.seeds);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeSwarmUpdate)->Arg(10000);

// The leaf's quads for every swarm particle, written into plain memory.
void BM_TreeLeafQuads(benchmark::State& state) {
  SwarmTree tree(static_cast<unsigned int>(state.range(0)));
  tree.stem->Update(1 / 60.0f, tree.seeds);
  const ParticleList& particles = tree.leaf->geometry->Particles;
  std::vector<DX_V::PCT> vertices(4 * particles.size());
  const LeafQuadStyle style = tree.leaf->QuadStyle();
  for (auto _ : state) {
    WriteLeafQuads(vertices.data(), particles, particles.size(), style);
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(particles.size()));
}
BENCHMARK(BM_TreeLeafQuads)->Arg(10000);

// The trails behind a wandering swarm, two seconds long, written into plain memory: one
// quad per segment, each corner placed through the trail parent's world matrix.
void BM_TreeTrailQuads(benchmark::State& state) {
  SwarmTree tree(static_cast<unsigned int>(state.range(0)));
  QXI_PSTree_Trace trace;
  trace.lifetime.Value() = 2.0f;
  const ParticleList& parents = tree.stem->geometry->Particles;
  for (int frame = 0; frame < 120; ++frame) {
    tree.stem->Update(1 / 60.0f, tree.seeds);
    trace.Update(1 / 60.0f, parents);
  }
  size_t quads = 0;
  for (size_t i = 0; i < trace.TrailCount(); ++i)
    quads += std::max<size_t>(trace.Trails()[i].points.size(), 1) - 1;
  std::vector<DX_V::PCT> vertices(4 * quads);
  TrailStyle style;
  style.size = 2;
  style.repeatLength = 2;
  for (auto _ : state) {
    DX_V::PCT* out = vertices.data();
    for (size_t i = 0; i < trace.TrailCount(); ++i) out += 4 * WriteTrailQuads(out, trace.Trails()[i], style);
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads));
}
BENCHMARK(BM_TreeTrailQuads)->Arg(100);

// One frame of a sector stem feeding the leaf, once as many are born as die.
void BM_TreeSectorStem(benchmark::State& state) {
  TreeOfStem tree(Sector(static_cast<unsigned int>(state.range(0))));
  for (int frame = 0; frame < 150; ++frame) tree.stem->Update(1 / 60.0f, tree.seeds);
  for (auto _ : state) tree.stem->Update(1 / 60.0f, tree.seeds);
  state.counters["particles"] = static_cast<double>(tree.leaf->geometry->Particles.size());
}
BENCHMARK(BM_TreeSectorStem)->Arg(10000);
// 50 fractal curves of 33 points each, flickering: the physics' step, then every ribbon
// sampled and written into plain memory.
void BM_TreeFractalCurves(benchmark::State& state) {
  RegisterGeometryClasses();
  QXI_PSTree_Curve curve;
  auto* fractal = new QXI_PtclSysPhys_FractalCurv();
  fractal->iterations.Set(5);
  curve.physics = DS_SafePtr<QXI_PtclSys_Physics>(fractal);
  curve.middleLength.Set(200);
  ParticleList parents;
  for (int64_t i = 0; i < state.range(0); ++i)
    parents.push_back(
        DS_SafePtr<PtclSysParticle>(new PtclSysParticle(D3DXVECTOR3(static_cast<float>(i), 0, 0))));
  curve.TakeParticles(parents);
  const CurveRibbonStyle style = curve.RibbonStyle();
  CurveRibbon ribbon;
  std::vector<DX_V::PCT> vertices(4 * 33);
  std::vector<uint16_t> indices(3 * 5 * 32);
  for (auto _ : state) {
    curve.Update(1 / 60.0f, parents);
    for (const StripeRecord& stripe : fractal->stripes) {
      ribbon.Make(stripe.points->particles, *stripe.leader, style);
      ribbon.WriteVertices(*stripe.leader, style, vertices.data());
      ribbon.WriteIndices(0, indices.data());
    }
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeFractalCurves)->Arg(50);

}  // namespace
