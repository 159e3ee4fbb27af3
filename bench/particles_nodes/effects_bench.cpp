/*
 * Times per-particle updates of node particles in two setups: particles whose update runs five
 * effects through an effects-vector transform, and particles placed and turned by the tunnel law.
 * Each benchmark builds `range(0)` particles once, outside the timed loop. Each iteration then
 * updates every particle by 1/60 s. Items processed are iterations times the particle count.
 */
#include <benchmark/benchmark.h>

#include "geometry/registration.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/effects_vector.h"
#include "particles_nodes/effects/force_effects.h"
#include "particles_nodes/effects/look_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/effects/wave_effects.h"
#include "particles_nodes/laws/centred_laws.h"
#include "particles_nodes/transforms/life_transforms.h"

namespace {

using Effect = DS_SafePtr<QXI_ParticlSystem_Effect>;

// Updates of particles that each run five effects through their effects vector.
void BM_EffectsVector(benchmark::State& state) {
  RegisterGeometryClasses();
  EffectList effects;
  effects.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_Spin>()));
  effects.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_Vibration>()));
  effects.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_ColorD>()));
  effects.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_ForceDrag>()));
  effects.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF>()));
  std::vector<DS_SafePtr<PtclSysParticle>> particles;
  for (int64_t i = 0; i < state.range(0); ++i) {
    DS_SafePtr<PtclSysParticle> p(new PtclSysParticle());
    p->velocity = D3DXVECTOR3(10, -5, 0);
    // Every particle holds the one `effects` list by address, so the list must outlive the
    // particles; declared before them, it is destroyed after them.
    AttachTransform<PtclTr_EffectsVector>(*p, &effects, nullptr);
    p->ResetTransforms();
    particles.push_back(p);
  }
  for (auto _ : state) {
    for (const auto& p : particles) p->Update(1 / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EffectsVector)->Arg(1000);

// Particles turned and drawn in perspective by the tunnel law's transform.
void BM_TunnelLaw(benchmark::State& state) {
  RegisterGeometryClasses();
  QXI_PtclSysMLCentred_Tunel tunnel;
  tunnel.depth.Set(500);
  std::vector<DS_SafePtr<PtclSysParticle>> particles;
  for (int64_t i = 0; i < state.range(0); ++i) {
    // The x positions cycle through 0 to 99, so the particles fall into 100 columns at y = 50; for
    // example, i = 250 gives x = 50.
    DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(static_cast<float>(i % 100), 50, 0)));
    // At 1/60 s per update, a particle reaches the 1000 s limit only after 60,000 updates.
    AttachTransform<PtclTr_MaxAge>(*p, 1000.0f);
    tunnel.InitParticle(*p, nullptr);
    particles.push_back(p);
  }
  for (auto _ : state) {
    for (const auto& p : particles) p->Update(1 / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TunnelLaw)->Arg(1000);

}  // namespace
