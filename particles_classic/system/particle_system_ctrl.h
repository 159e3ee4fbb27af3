#pragma once
#include "core/params/param_bindings.h"
#include "particles_classic/system/particle_system_params.h"
#include "player/scene/object_data.h"

class DS_ABRender;
class QXI_ParticleSystemMech;

// Live lists and buffers hold at most this many particles (16-bit indices); emission past
// the room is dropped.
constexpr size_t kMaxLiveParticles = kMaxQuads;

// How many more particles the live list takes.
inline size_t LiveRoom(const ParticleList& list) {
  return list.size() < kMaxLiveParticles ? kMaxLiveParticles - list.size() : 0;
}

// A base part: its tag (not compared) and version, then `load` (version); nothing once the
// stream has ended.
template <class LoadPart>
void LoadParentPart(DS_IOF_Archive& archive, LoadPart&& load) {
  const int version = archive.ReadParentVersion();
  if (archive->Ended()) return;
  load(version);
}

// The persistent object of a classic particle system and the base of every classic system.
// It owns the parameter block, the speed clock and the live particles. Its run-time object
// works on a clone (CreateRenderObject): the clone is attached, restarted, then updated and
// drawn once per frame; the persistent object itself never holds particles.
//
// A derived class decides which particles are born, where, and how they move, through
// EmitParticles and the routines it gives them.
class QXI_ParticleSystemCtrl : public DS_ABObj_Constructor {
 public:
  static constexpr int kVersion = 5;
  // A pre-run never takes more steps than this, whatever PreRunTime answers, and stops once
  // the particles it has stepped (the live ones after each step, summed) pass its budget,
  // PreRunBudget.
  static constexpr int kMaxPreRunSteps = 1000;
  static constexpr size_t kPreRunBudget = size_t{1} << 22;

  QXI_ParticleSystemCtrl();
  // Stored values and the clock; the copy's bindings are its own, empty until it is
  // attached.
  QXI_ParticleSystemCtrl(const QXI_ParticleSystemCtrl& other);
  ~QXI_ParticleSystemCtrl() override;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The base part after a derived class's fields: its tag and version, then Load.
  void LoadBasePart(DS_IOF_Archive& archive);

  void Restart() override;
  int GetKind() const override { return 8; }
  DS_ABObj* CreateRenderObject() override;

  // The capture passes the system takes before it draws (each a PassControl in Draw).
  virtual int NeedsBackground() const { return params.GlowReadsBackground() ? 1 : 0; }
  // Keeps the run-time object, loads textures and effect, follows the image link.
  virtual void Attach(QXI_ParticleSystemMech* mech);
  virtual void Update(float time);
  virtual void Draw(DS_ABRender& renderer, int& pass);
  virtual QXI_ParticleSystemCtrl* Clone() const = 0;
  // This step's new particles, already in `particles`; the returned list holds the same.
  virtual ParticleList EmitParticles(float step) = 0;
  virtual float PreRunTime() const { return 5.0f; }
  // The pre-run's work budget, in live particles summed over its steps.
  virtual size_t PreRunBudget() const { return kPreRunBudget; }

  // Advances the live particles by `step`, then emits and spreads the new batch over it.
  void Emit(float step);
  // One step of the live particles, removing the dead (AdvanceParticleList); a system that
  // keeps its dead a while longer steps them itself.
  virtual void AdvanceParticles(float step) { AdvanceParticleList(particles, step); }
  // New particles go into `particles` as a block, at the front or the end, after those past
  // the room are dropped from `batch`; `batch` keeps references to those that went in.
  void InsertBatch(ParticleList& batch, bool atFront);
  void OnImageLinkChanged();

  ParticleSystemParams params;
  MediaSpeedParam speed;
  // Where the particles, their routines and the lists' links are made while the system
  // steps (Emit, and the run-time object's start and frames): they lie together, apart
  // from every other system's, and a warm system renews them in place.
  FreeListStorage storage;
  // The links of the batch lists a step hands back and drops (EmitParticles' answer). Freed
  // into `storage`, they would be the first blocks the next step's newborns take, and push
  // each newborn's own links away from it.
  FreeListStorage batchStorage;
  ParticleList particles;
  QXI_ParticleSystemMech* mech = nullptr;

 protected:
  // Runs `step` (one pre-run step of 0.1 s) while PreRunTime is ahead of the time run and
  // the budget lasts; `work` answers the particles the step moved.
  template <class Step, class Work>
  void PreRun(Step&& step, Work&& work) {
    float elapsed = 0.0f;
    size_t spent = 0;
    for (int steps = 0; PreRunTime() > elapsed && steps < kMaxPreRunSteps && spent < PreRunBudget();
         ++steps) {
      step();
      spent += work();
      elapsed += 0.1f;
    }
  }

  ParamBindings<QXI_ParticleSystemCtrl> bindings_{this};
};
