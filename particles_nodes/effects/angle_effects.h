#pragma once
#include "core/params/custom_graph.h"
#include "particles_nodes/effects/effect.h"
#include "particles_nodes/params/motion_blocks.h"

// Effects that turn (or mirror) a particle: each multiplies the particle's rotation
// matrix, rebuilt every frame, on the right by its own matrix.

// A fixed random angle per particle in [base - spread, base + spread]. The picture node
// holds one as its particles' start rotation; it has no reader of its own.
class QXI_PtclSysEffect_Rotation : public QXI_ParticlSystem_Effect {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  RandomAnglePair angle;
};

// The family that turns by a matrix of t: the life fraction, or the clock's elapsed
// seconds when useEffectClock is set.
class QXI_PtclSysEffect_Angle : public QXI_ParticlSystem_Effect {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  virtual void GetRotationMatrix(D3DXMATRIX& out, float t) const = 0;
  void Load(DS_IOF_Archive& archive, int version);
};

// A fixed random angle, as the rotation effect.
class QXI_PtclSysEffect_AngleBase : public QXI_PtclSysEffect_Angle {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void GetRotationMatrix(D3DXMATRIX& out, float t) const override;
  void Load(DS_IOF_Archive& archive, int version);

  RandomAnglePair angle;
};

// Turns at a speed in degrees per unit of t (so speed 360 is one turn over the life).
class QXI_PtclSysEffect_Spin : public QXI_PtclSysEffect_Angle {
 public:
  QXI_PtclSysEffect_Spin();
  bool Save(DS_IOF_Archive& archive) override;
  void GetRotationMatrix(D3DXMATRIX& out, float t) const override;
  // Speed base and spread, then the direction (0 positive, 1 negative, 2 random).
  void Load(DS_IOF_Archive& archive, int version);

  RandomSpreadPair speed;  // base default 100, spread in percent
  RandomSignMode direction;
};

// A spin by the particle's age in seconds, for the exploding picture's pieces. Stored as
// a spin.
class QXI_PtclSysEffect_Spiner : public QXI_PtclSysEffect_Spin {
 public:
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
};

// Turns by a graph of t, in whole turns. An empty graph leaves the particle as it is.
class QXI_PtclSysEffect_AngleDyn : public QXI_PtclSysEffect_Angle {
 public:
  QXI_PtclSysEffect_AngleDyn();
  bool Save(DS_IOF_Archive& archive) override;
  void GetRotationMatrix(D3DXMATRIX& out, float t) const override;
  // The graph by class tag (an unknown one leaves the graph empty), then the direction.
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_CustomGraph> graph;
  RandomSignMode direction;
};

// Faces the direction of motion (mode 1) or mirrors the particle while it moves left
// (mode 2) or down the screen (mode 3).
class QXI_OrientationInMotion : public QXI_ParticlSystem_Effect {
 public:
  QXI_OrientationInMotion();
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<MediaParamT<int>> mode;
};

// Turns the particle's x axis onto the source figure's normal at its world position.
// Without a source figure it does nothing.
class QXI_PtclSysEffect_AlignToSource : public QXI_ParticlSystem_Effect {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  bool Apply(const EffectClock& clock, PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);
};
