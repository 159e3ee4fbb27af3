#pragma once
#include "core/params/angle_params.h"
#include "particles_nodes/effects/effect.h"
#include "particles_nodes/laws/kinematic_laws.h"

// Effects on the particle's motion: forces added to its per-frame acceleration, and a
// motion law applied once at birth.

// A constant force along a direction (default 270 degrees: down the screen).
class QXI_PtclSysEffect_ForceGravitation : public QXI_ParticlSystem_Effect {
 public:
  QXI_PtclSysEffect_ForceGravitation();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_SmartAngle> direction;
  DS_SafePtr<UINTSclaleTo<float>> strength;
};

// A force against the world velocity, growing with its square. The stored amount is
// positive; the held value is its negative ten-thousandth.
class QXI_PtclSysEffect_ForceDrag : public QXI_ParticlSystem_Effect {
 public:
  QXI_PtclSysEffect_ForceDrag();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<UINTSclaleTo<float>> drag;
};

// Starts the particle with a motion law (no shape: the position stays) and then does
// nothing. An empty law does nothing at all.
class QXI_PtclSysEffect_MotionLaw : public QXI_ParticlSystem_Effect {
 public:
  // Holds a default vector law.
  QXI_PtclSysEffect_MotionLaw();
  bool Save(DS_IOF_Archive& archive) override;
  bool InitParticle(PtclSysParticle& particle) override;
  bool Apply(const EffectClock&, PtclSysParticle&) override { return true; }
  // The law by class tag; it replaces the held one, an unknown tag leaving none.
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_PtclSys_MotionLaw> law;
};
