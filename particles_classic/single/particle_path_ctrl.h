#pragma once
#include "geometry/paths/smart_path.h"
#include "particles_classic/system/particle_system_ctrl.h"

// A classic system over a list of plain points that it walks back and forth.
class QXI_ParticlePathCtrl : public QXI_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Unless the object keeps its placement, the path becomes a line across the middle
  // third of the screen and the walk starts again.
  void Attach(QXI_ParticleSystemMech* owner) override;
  void ResetWalk() { path.walker = PingPongWalker(); }

  SmartPath<DX_SmartPnt> path;
};
