#pragma once
#include "particles_classic/emitters/imitter_pair.h"
#include "particles_classic/system/particle_system_ctrl.h"

// A flight through a field of particles: they are born on a rectangle at a depth, travel
// in depth at a fixed rate, and are drawn in perspective around `focus` while the whole
// field turns about it. Depth runs from 1 (born, natural size) towards 0 when the field
// comes towards the viewer, and from 0 up when it recedes; the list runs far to near.
class QXI_ThroughSpaceCtrl : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 3;
  // Every particle crosses the depth range 0..1 in its lifetime.
  static constexpr float kLifetime = 5.0f;
  static constexpr float kDepthSpeed = 0.2f;

  QXI_ThroughSpaceCtrl();
  QXI_ThroughSpaceCtrl(const QXI_ThroughSpaceCtrl& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // The base steps, one buffer, and unless the object keeps its placement: the area is the
  // screen and the focus the middle of its left edge.
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Update(float time) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new QXI_ThroughSpaceCtrl(*this); }
  ParticleList EmitParticles(float step) override;

  // The quads of the live particles in perspective about `focus`, into plain memory; a
  // particle at depth 0 or less is a transparent quad collapsed on the focus.
  uint32_t WriteQuads(DX_V::PCT* out, uint32_t room) const;

  ImitterPair<QXI_RectImitter, QXI_EvenImitter> emitter;
  MediaSpeedParam rotationSpeed;
  MediaParamT<int> rotationDirection;
  MediaParamT<D3DXVECTOR3> focus;
  bool receding = false;
  MediaSpeedParam flightSpeed;
  float fieldAngle = 0.0f;
};
