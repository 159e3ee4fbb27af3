#pragma once
#include "core/params/custom_graph.h"
#include "particles_nodes/effects/effect.h"
#include "particles_nodes/params/motion_blocks.h"

// Multiplies one of the particle's addressable floats by a factor every step. The size and
// alpha are reset every frame, so on them the product does not compound.
class QXI_PtclSysEff_Multiplicator : public QXI_ParticlSystem_Effect {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // An index outside the particle's floats changes nothing.
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  virtual float GetFactor(float time, float lifeFraction) const = 0;
  void Load(DS_IOF_Archive& archive, int version);

  int index = 0;
};

// A constant random factor per particle, between base x (1 - spread) and base.
class QXI_PtclSysEff_VariatorMF : public QXI_PtclSysEff_Multiplicator {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  float GetFactor(float, float) const override { return factor.Value(); }
  void Load(DS_IOF_Archive& archive, int version);

  RandomSpreadPair factor;  // base in percent, default 100; spread in percent
};

// The factor from a graph over the life; an empty graph gives 1.
class QXI_PtclSysEff_Graph : public QXI_PtclSysEff_Multiplicator {
 public:
  QXI_PtclSysEff_Graph();
  bool Save(DS_IOF_Archive& archive) override;
  float GetFactor(float time, float lifeFraction) const override;
  // The graph by class tag (an unknown one leaves the graph empty).
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_CustomGraph> graph;
};
