#pragma once
#include <d3dx9math.h>

#include <vector>

#include "core/params/scaled_blocks.h"
#include "core/params/scaled_param.h"
#include "core/params/spread_params.h"
#include "core/registry/registry.h"
#include "core/text/qxi_string.h"
#include "geometry/figures/custom_figure.h"
#include "particles_nodes/params/motion_blocks.h"
#include "particles_nodes/particle.h"
#include "particles_nodes/point_budget.h"

// The emit geometry of one node of the particle-system tree: it makes particles for the
// node (once per parent particle that reaches it, and every frame per live parent), gives
// each its standard transforms, holds them and drops the dead. New particles are appended
// to a list the caller owns and reuses. None are made while the tree's point budget is
// spent.
class QXI_PtclSys_Geometry : public QXI_IOF_Item {
 public:
  // No geometry holds more particles than this.
  static constexpr size_t kMaxParticles = 65536;

  QXI_PtclSys_Geometry();
  QXI_PtclSys_Geometry(const QXI_PtclSys_Geometry&) = delete;
  QXI_PtclSys_Geometry& operator=(const QXI_PtclSys_Geometry&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // The atlas cell (column drawn first, then row), then the size jitter, the alpha jitter,
  // the four oscillators (size, alpha, offset x, offset y; each phase drawn before its
  // noise seed) and the spin.
  virtual void SetupParticle(PtclSysParticle& particle);
  // One-shot emission for a parent particle that reaches the node; none here.
  virtual void EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) {}
  // Continuous emission for one live parent over a frame of `dt`; none here.
  virtual void Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {}
  virtual void ClearParticles() { Particles.clear(); }

  // Updates every particle and drops the dead, keeping the order of the rest.
  void UpdateParticles(float dt);
  // Every particle leaves at the next update.
  void KillAllParticles();
  // Stores the grid (a count of 0 counts as 1) and re-picks every held particle's cell.
  void SetAtlasGrid(int columns, int rows);
  bool IsFull() const { return Room() == 0; }
  // How many more particles the geometry and its tree's point budget have room for.
  size_t Room() const;

  qxi_string Name;
  MediaParamT<D3DXVECTOR3> Offset;
  SpreadFloatParam SizeJitter;
  ModeTwoScaledParams SizeOscillation;
  ModeTwoScaledParams AlphaOscillation;
  QXI_JitterParam Transparency;
  SevenScaledParams SizeOverLife;
  SevenScaledParams AlphaOverLife;
  ModeTwoScaledParams OffsetXOscillation;
  ModeTwoScaledParams OffsetYOscillation;
  SpinParams Spin;
  ParticleList Particles;
  int AtlasColumns = 1;
  int AtlasRows = 1;
  // How many nodes lie between this geometry's node and the tree's root; set by the tree.
  int Depth = 0;

 protected:
  // A new particle at `Offset` below `parent`, set up and held.
  DS_SafePtr<PtclSysParticle> CreateParticle(const DS_SafePtr<PtclSysParticle>& parent);
  // Keeps a particle just made, counted against the point budget.
  void Hold(DS_SafePtr<PtclSysParticle> made);
  // The set-up with every oscillator starting at `*phase`, or at a drawn phase when null.
  void SetupWithPhase(PtclSysParticle& particle, const float* phase);
  void PickAtlasCell(PtclSysParticle& particle) const;
};

// A geometry that holds an emit figure (a rectangle unless loaded otherwise); it emits
// nothing itself.
class QXI_PtclSys_Source : public QXI_PtclSys_Geometry {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // The figure by class name (an unknown tag leaves no figure), then the geometry block.
  void Load(DS_IOF_Archive& archive, int version);

  QXI_CustomFigure Figure;
};

// A rows x columns group of particles on the figure for every parent particle, their
// oscillators phased by row and column. The particles move with their parent and die
// with it.
class QXI_PSSource_Group : public QXI_PtclSys_Source {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // As the base, with `CurrentPhase` for all four oscillators (no phase draws).
  void SetupParticle(PtclSysParticle& particle) override;
  // Places the group on the figure's grid or at random points of it. Without a figure, or
  // once the geometry is full, no (more) particles are made.
  void EmitFrom(DS_SafePtr<PtclSysParticle> parent, ParticleList& out) override;

  MediaParamT<unsigned int> Rows;
  MediaParamT<unsigned int> Columns;
  MediaParamT<int> RandomPlacement;
  UINTSclaleTo<float> RowPhaseStep{kRadiansPerDegree, 0.0f, 0};
  UINTSclaleTo<float> ColumnPhaseStep{kRadiansPerDegree, 0.0f, 0};
  float CurrentPhase = 0;
};
