#pragma once
#include "core/params/scaled_param.h"
#include "core/params/spread_params.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/physics/point_groups.h"

// A whole picture per parent for a while, then a burst of spinning pieces in its place,
// then the picture again, for as long as the node runs.
class QXI_PtclSysPhys_ExplodingPic : public QXI_PtclSysPhys_ConstPntGroup {
 public:
  QXI_PtclSysPhys_ExplodingPic();
  bool Save(DS_IOF_Archive& archive) override;
  // Drops every particle and goes back to the whole picture with a fresh trigger time.
  void Clear() override;
  // At most one switch per update; `parents` are the parent node's particles.
  void Update(const ParticleList& parents, float dt, ParticleList& out) override;
  void Load(DS_IOF_Archive& archive, int version);

  TimeParam wholeMin;
  TimeParam wholeMax;
  TimeParam explosionMin;
  TimeParam explosionMax;
  MediaParamT<unsigned int> piecesPerParent{100};
  SpreadFloatParam pieceSize;   // fraction of the picture, default 0.08
  SpreadFloatParam pieceLife;   // seconds, default 0.5
  SpreadFloatParam pieceSpeed;  // units per second, default 600
  QXI_PtclSysEffect<QXI_PtclSysEffect_Spiner> spinner;

  int state = 0;  // 0 whole, 1 exploded
  float triggerTime = 0;
  float elapsed = 0;

 private:
  // Marks every particle dead (so children and sources let go) and drops it.
  void DropAll();
  void SetUpPiece(PtclSysParticle& piece) const;
};
