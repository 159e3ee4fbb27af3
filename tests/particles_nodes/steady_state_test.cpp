#include <gtest/gtest.h>

#include "geometry/registration.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/effects_vector.h"
#include "particles_nodes/effects/force_effects.h"
#include "particles_nodes/effects/look_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/effects/wave_effects.h"
#include "particles_nodes/physics/point_groups.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"
#include "support/allocation_counter.h"

namespace {

// A thousand particles with transforms and five effects below a root, each replaced as
// it dies.
class SteadySwarm {
 public:
  static constexpr size_t kParticles = 1000;

  SteadySwarm() {
    RegisterGeometryClasses();
    wave_.frequency.Set(40);
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_Spin>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_Pulsation>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_ColorV>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEffect_ForceDrag>()));
    effects_.Append(Effect(new QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF>()));
  }

  void Frame() {
    points_.Update(ParticleList(), 1 / 60.0f, born_);
    root_.Update(ParticleList(), 1 / 60.0f, born_);
    while (points_.particles.size() < kParticles) {
      DS_SafePtr<PtclSysParticle> p(new PtclSysParticle(D3DXVECTOR3(0, 0, 0)));
      p->parent = root_.rootParticle;
      p->flags |= PtclSysParticle::kAttached;
      p->velocity = D3DXVECTOR3(10, -5, 0);
      p->acceleration = D3DXVECTOR3(0, 20, 0);
      // Lifetimes from 0.25 s to 1.25 s, so particles die in every frame.
      AttachTransform<PtclTr_MaxAge>(*p, 0.25f + static_cast<float>(made_++ % 61) / 60);
      AttachTransform<PtclTr_Kinematic>(*p);
      AttachTransform<PtclTr_JitterCtrl>(*p, 1, &jitter_);
      AttachTransform<PtclTr_Harmonic>(*p, 2, &wave_, 0.5f, 0.0f);
      AttachTransform<PtclTr_EffectsVector>(*p, &effects_, nullptr);
      p->ResetTransforms();
      points_.particles.push_back(p);
    }
  }

  const ParticleList& Particles() const { return points_.particles; }

 private:
  using Effect = DS_SafePtr<QXI_ParticlSystem_Effect>;

  QXI_PtclSysPhys_RootPnt root_;
  QXI_PtclSysPhys_Points points_;
  SpreadFloatParam jitter_;
  ModeScaledParams wave_;
  EffectList effects_;
  ParticleList born_;
  int made_ = 0;
};

TEST(SteadyStateTest, ReplacingDeadParticlesAllocatesNothing) {
  SteadySwarm swarm;
  for (int i = 0; i < 120; ++i) swarm.Frame();  // warm-up: every lifetime has come round
  AllocationCounter counter;
  for (int i = 0; i < 100; ++i) swarm.Frame();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(swarm.Particles().size(), SteadySwarm::kParticles);
  EXPECT_LT(swarm.Particles().front()->age, 100 / 60.0f);  // all were replaced
}

}  // namespace
