#pragma once
#include "particles_nodes/params/physics_blocks.h"
#include "particles_nodes/physics/point_groups.h"

// Point groups whose children sit at random points of the physics' shape; a shapeless one
// leaves them at 0.

// Only places. Its children do not die with their parent.
class QXI_PtclSysPhys_PntNest : public QXI_PtclSysPhys_ConstPntGroup {
 public:
  // Asks the origin registry for the rectangle origin, which the player does not have.
  QXI_PtclSysPhys_PntNest();
  bool Save(DS_IOF_Archive& archive) override;
  void OnParticleCreated(PtclSysParticle& particle) override;
  // Version 1: a shape first. Then the point-group block.
  void Load(DS_IOF_Archive& archive, int version);

 protected:
  // Version 1 kept the shape in this block and stood on the point group directly.
  void LoadNestBase(DS_IOF_Archive& archive, int version);
};

// Places, then wanders inside the shape like an insect.
class QXI_PtclSysPhys_Swarm : public QXI_PtclSysPhys_PntNest {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void OnParticleCreated(PtclSysParticle& particle) override;
  // Version 1: a shape, the swarm block, the point-group block; from 2 the swarm block and
  // the nest block.
  void Load(DS_IOF_Archive& archive, int version);

  SwarmParams swarm;
};

// Places, then streams across the shape and re-enters upstream.
class QXI_PtclSysPhys_Flow : public QXI_PtclSysPhys_PntNest {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void OnParticleCreated(PtclSysParticle& particle) override;
  // As the swarm, with the flow block.
  void Load(DS_IOF_Archive& archive, int version);

  FlowParams flow;
};
