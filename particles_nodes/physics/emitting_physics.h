#pragma once
#include <vector>

#include "core/params/free_list.h"
#include "core/params/scaled_param.h"
#include "core/params/spread_params.h"
#include "particles_nodes/laws/kinematic_laws.h"
#include "particles_nodes/physics/physics.h"

// The physics that make particles over time from the parent node's particles: each parent
// becomes a source that emits in "on" phases and pauses in "off" phases while it lives.

// Every particle made gets a maximum age.
class QXI_PtclSysPhys_LifeLimit : public QXI_PtclSysPhys_Points {
 public:
  QXI_PtclSysPhys_LifeLimit();
  bool Save(DS_IOF_Archive& archive) override;
  void OnParticleCreated(PtclSysParticle& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  GraphSpreadParam lifetime;  // tenths of a second, default 1.0 s
};

class QXI_PtclSysPhys_Source;

// One parent particle's emission: the particles owed and where it stands in its on/off
// cycle.
class SourceRecord : public FreeListAllocated {
 public:
  // More phase switches than this in one step are not taken: a cycle of zero-length
  // phases would otherwise never end the step.
  static constexpr int kMaxPhaseSwitches = 1000;

  SourceRecord(const DS_SafePtr<PtclSysParticle>& parent, QXI_PtclSysPhys_Source* owner);
  // Runs the cycle over dt; false once the parent is gone or dead.
  bool Advance(float dt);
  // Drops what could not be paid out: only the fraction stays owed, and a debt that is not
  // finite counts as none. A full owner would otherwise pay it in one burst once room is
  // made, and above 2^24 taking 1 off a float changes nothing.
  void DropDebt();

  DS_SafePtr<PtclSysParticle> parent;
  float accumulator = 1.0f;
  QXI_PtclSysPhys_Source* owner;
  float phaseLeft;
  int phaseOff = 0;

 private:
  void Accumulate(float t);
};

using SourceRecordList = std::vector<DS_SafePtr<SourceRecord>>;

// A source per parent, emitting emitCount particles per on phase.
class QXI_PtclSysPhys_Source : public QXI_PtclSysPhys_LifeLimit {
 public:
  QXI_PtclSysPhys_Source();
  bool Save(DS_IOF_Archive& archive) override;
  void Clear() override;
  // One source record per parent; no particle yet.
  void Emit(const ParticleList& parents, ParticleList& out) override;
  // Advances the particles, then the sources, which emit into `out`.
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  // Pays out what the record owes while the physics has room; only the fraction is kept.
  virtual void EmitOne(SourceRecord& record, ParticleList& out);
  void Load(DS_IOF_Archive& archive, int version);

  // The particles per second of an on phase; 0 for an on phase that is not positive.
  float Rate() const;
  // Phase lengths as the cycle uses them: a negative one counts as 0.
  float OnDuration() const { return onDuration.Value() > 0 ? onDuration.Value() : 0.0f; }
  float OffDuration() const { return offDuration.Value() > 0 ? offDuration.Value() : 0.0f; }

  GraphSpreadParam emitCount;
  MediaParamT<int> sourceOption;
  MediaParamT<float> onDuration{1.0f};
  MediaParamT<float> offDuration{0.0f};
  SourceRecordList sources;

 protected:
  // A new particle under `parent`, set up by OnParticleCreated.
  DS_SafePtr<PtclSysParticle> MakeParticle(const DS_SafePtr<PtclSysParticle>& parent);
  // Advances the source records and lets each pay out into `out` (cleared first).
  void RunSources(float dt, ParticleList& out);
};

// A source whose particles a motion law places and launches.
class QXI_PtclSysPhys_SourceFig : public QXI_PtclSysPhys_Source {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void OnParticleCreated(PtclSysParticle& particle) override;
  bool NeedsDepthSort() const override { return motionLaw && motionLaw->NeedsTransform(); }
  // Before version 2 a shape; then the law by class name, centred on the shape.
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_PtclSys_MotionLaw> motionLaw;
};

// One grid a lattice is laying out: its cells appear over `duration` seconds.
class LatticeRecord : public FreeListAllocated {
 public:
  float duration = 0;
  float elapsed = 0;
  DS_SafePtr<PtclSysParticle> parent;
};

// A source whose every emission is a grid of particles on the shape, cell after cell.
class QXI_PtclSysPhys_Lattice : public QXI_PtclSysPhys_Source {
 public:
  QXI_PtclSysPhys_Lattice();
  bool Save(DS_IOF_Archive& archive) override;
  void Clear() override;
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  // Starts a lattice per particle owed while the physics has room and the lattices being
  // laid out walk no more cells together than a physics holds particles; only the fraction
  // is kept.
  void EmitOne(SourceRecord& record, ParticleList& out) override;
  // Before version 2 a shape; then columns, rows, the mirrors and the two delays.
  void Load(DS_IOF_Archive& archive, int version);

  // A grid never has more cells than a physics holds particles.
  static constexpr unsigned int kMaxLatticeSide = 256;

  // The start time of the last cell.
  float Duration() const;
  // The grid's sides, capped at kMaxLatticeSide.
  unsigned int Columns() const {
    return columns.Value() < kMaxLatticeSide ? columns.Value() : kMaxLatticeSide;
  }
  unsigned int Rows() const { return rows.Value() < kMaxLatticeSide ? rows.Value() : kMaxLatticeSide; }
  // What one lattice's emission walks: its cells, or its rows when it has no columns.
  size_t CellsWalked() const;

  MediaParamT<unsigned int> columns{5};
  MediaParamT<unsigned int> rows{5};
  MediaParamT<int> mirrorV;
  MediaParamT<int> mirrorU;
  TimeParam columnDelay;
  TimeParam rowDelay;
  std::vector<DS_SafePtr<LatticeRecord>> lattices;

 private:
  // The cells whose time falls in [e, e + dt), row by row, appended to `out`.
  void EmitCells(const LatticeRecord& lattice, float e, float dt, ParticleList& out);

  ParticleList scratch_;  // the sources' result, discarded
};

// Reads an old derived block's shape into the physics' shape.
void ReadLegacyShape(DS_IOF_Archive& archive, QXI_PtclSys_Physics& physics);
