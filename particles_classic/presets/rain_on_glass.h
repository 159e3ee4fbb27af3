#pragma once
#include "core/params/angle_params.h"
#include "particles_classic/emitters/imitter_pair.h"
#include "particles_classic/routines/interaction.h"
#include "particles_classic/routines/interaction_sweep.h"
#include "particles_classic/system/particle_system_ctrl.h"

// Raindrops landing on a pane, clinging or sliding down, merging when they touch and dying
// when they leave the pane. A drop keeps its state in its particle: values[1] is its mass
// (the drawn size follows it), values[2] its opacity, userWord the flags below.
class DS_RainOnGlass : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;
  static constexpr uint32_t kMerging = 1;
  static constexpr uint32_t kLanding = 2;
  static constexpr uint32_t kSliding = 4;
  // What one pre-run may step, in live drops summed over its steps. A drop's step costs many
  // times a plain particle's (two advances, the merge sweep, births that replace merged
  // drops), and a pre-run runs within one frame: a full pane of drops stops after four steps,
  // the work of a few ordinary frames, while even a rain of a thousand drops a second (some
  // 55,000 over its fifteen seconds) runs all of its pre-run.
  static constexpr size_t kRainPreRunBudget = size_t{1} << 16;

  DS_RainOnGlass() = default;
  // The copy makes its own leave routine when attached.
  DS_RainOnGlass(const DS_RainOnGlass& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Drawn sizes and opacities are the drops' own; unless placed, the pane is the scene.
  void Attach(QXI_ParticleSystemMech* owner) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_RainOnGlass(*this); }
  // Steps the drops, merges those that touch and lands new ones; returns none.
  ParticleList EmitParticles(float step) override;
  // A dead drop that a merging drop still holds waits in held_ with its link until no merge
  // holds it, so its blocks go back to the storage together.
  void AdvanceParticles(float step) override;
  float PreRunTime() const override { return 15.0f; }
  size_t PreRunBudget() const override { return kRainPreRunBudget; }

  ImitterPair<QXI_RectImitter, QXI_EvenImitter> emitter;
  UINTSclaleTo<float> gravity{1.0f, 0.0f, 0};
  MediaDirection direction;
  DS_SafePtr<InnerParticleRoutine> leaveRoutine;

 private:
  void InitDrop(ClassicParticle& p);

  InteractionSweep sweep_;
  ParticleList held_;
};

// The drop's first 0.15 s: it flies in to `landing` and fades in.
class IPR_RainFall : public InnerParticleRoutine {
 public:
  explicit IPR_RainFall(const D3DXVECTOR3& landing) : landing(landing) {}
  bool Apply(float step, ClassicParticle& p) override;

  D3DXVECTOR3 landing;
  float remaining = 0.15f;
};

// A sliding drop's motion: heavy drops run, light ones are held back by a friction that
// changes at random intervals, and a drop running against gravity sticks.
class IPR_RainDynamic : public InnerParticleRoutine {
 public:
  // Draws the friction, then the interval.
  explicit IPR_RainDynamic(const D3DXVECTOR3& g);
  bool Apply(float step, ClassicParticle& p) override;

  D3DXVECTOR3 g;
  D3DXVECTOR3 lastPosition{0, 0, 0};
  float friction;
  float interval;
  float elapsed = 0;
};

// A drop being absorbed: it fades and slides into `target` for 0.1 s, then adds its
// volume to the target and dies (at once, whatever the step, once no time is left).
class IPR_RainMerge : public InnerParticleRoutine {
 public:
  explicit IPR_RainMerge(const DS_SafePtr<ClassicParticle>& target) : target(target) {}
  bool Apply(float step, ClassicParticle& p) override;

  DS_SafePtr<ClassicParticle> target;
  float remaining = 0.1f;
};

// Ends a drop that leaves the pane, but never one that is still landing.
class IPR_RainInteractionRoutine : public IPR_InteractionRoutine {
 public:
  bool Apply(float step, ClassicParticle& p) override;
};

// Starts the merge of two touching drops: the upper one is absorbed into the other. Drops
// that are landing or already merging take no part.
class PRA_RainMerge : public RoutineAction {
 public:
  bool Perform(ClassicParticle& p, DS_SafePtr<ClassicParticle>& other) override;
};
