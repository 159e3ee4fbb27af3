#include <benchmark/benchmark.h>

#include <algorithm>

#include "geometry/registration.h"
#include "particles_nodes/physics/point_groups.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

namespace {

// One frame of a point set whose particles die and are replaced: the update pass, the
// order-keeping removal, and making particles with their transforms from the free lists.
void BM_PointSetFrame(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  QXI_PtclSysPhys_Points points;
  SpreadFloatParam jitter;
  ParticleList born;
  int made = 0;
  for (auto _ : state) {
    points.Update(ParticleList(), 1 / 60.0f, born);
    while (points.particles.size() < count) {
      DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(0, 0, 0)));
      p->velocity = D3DXVECTOR3(10, -5, 0);
      AttachTransform<PtclTr_MaxAge>(*p, 0.25f + static_cast<float>(made++ % 61) / 60);
      AttachTransform<PtclTr_Kinematic>(*p);
      AttachTransform<PtclTr_JitterCtrl>(*p, 1, &jitter);
      points.particles.push_back(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_PointSetFrame)->Arg(1000)->Arg(10000);

// Track followers on a curve: phase stepping, easing and placing by arc length.
void BM_TrackFollowers(benchmark::State& state) {
  RegisterGeometryClasses();
  QXI_PtclSysPhys_Track track;
  auto* line = new QXI_VGeom2D_LineSegment();
  line->SetLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(500, 0, 0));
  track.curve.Set(DS_SafePtr<QXI_VGeom2D_Curve>(line));
  track.motion.easing.Value() = 3;
  track.count.Set(static_cast<unsigned>(state.range(0)));
  ParticleList out;
  DS_SafePtr<PtclSysParticle> parent(new PtclSysParticle());
  track.Emit({parent}, out);
  for (const auto& p : out) p->ResetTransforms();
  for (auto _ : state) track.Update(ParticleList(), 1 / 60.0f, out);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackFollowers)->Arg(1000);

// Sorting particles below a chain of attached parents by their world depth.
void BM_SortByDepth(benchmark::State& state) {
  QXI_PtclSysPhys_Points points;
  DS_SafePtr<PtclSysParticle> parent(new PtclSysParticle());
  for (int i = 0; i < 8; ++i) {
    DS_SafePtr<PtclSysParticle> child(new PtclSysParticle(D3DXVECTOR3(0, 0, 1)));
    child->parent = parent;
    child->flags |= PtclSysParticle::kAttached;
    parent = child;
  }
  for (int64_t i = 0; i < state.range(0); ++i) {
    DS_SafePtr<PtclSysParticle> p(
        new PtclSysParticle(D3DXVECTOR3(0, 0, static_cast<float>(i * 7919 % 1000))));
    p->parent = parent;
    p->flags |= PtclSysParticle::kAttached;
    points.particles.push_back(p);
  }
  for (auto _ : state) {
    points.SortByDepth();
    // Back to an unsorted order for the next round.
    std::reverse(points.particles.begin() + state.range(0) / 2, points.particles.end());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortByDepth)->Arg(1000)->Arg(10000);

}  // namespace
