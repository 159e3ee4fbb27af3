#pragma once
#include "core/params/container_params.h"
#include "geometry/shapes/vgeom2d.h"
#include "particles_nodes/params/physics_blocks.h"
#include "particles_nodes/particle.h"

// Movement inside the owner's shape. Without a shape a particle counts as inside: it is
// neither steered back nor re-entered.

// Wanders like an insect: a new random target velocity at each change time, turned to over
// the turn time, and steering back towards the centre once it leaves the shape.
class PtclTr_RandomFly : public QXI_PtclTransform {
 public:
  // Draws the first wander velocity (length, then angle) and the change timer.
  PtclTr_RandomFly(const QXI_SmartGeom<QXI_VGeom2D>* shape, const SwarmParams* swarm);
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  // Sets the acceleration that turns the own velocity to `target` over the turn time.
  void TurnTo(const D3DXVECTOR3& target);

  const QXI_SmartGeom<QXI_VGeom2D>* shape_;
  const SwarmParams* swarm_;
  D3DXVECTOR3 velocity_;
  D3DXVECTOR3 acceleration_{0, 0, 0};
  float accelerationTimer_ = 0;
  float changeTimer_;
  bool inside_ = true;
};

// Streams across the shape in the owner's direction with a per-particle sway, and
// re-enters upstream, on the shape's edge, once it leaves.
class PtclTr_Flow : public QXI_PtclTransform {
 public:
  PtclTr_Flow(const QXI_SmartGeom<QXI_VGeom2D>* shape, const FlowParams* flow, float r, float swayRandom)
      : shape_(shape), flow_(flow), r_(r), sway_(swayRandom) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const QXI_SmartGeom<QXI_VGeom2D>* shape_;
  const FlowParams* flow_;
  float r_;
  float sway_;
};
