#pragma once
#include <limits>
#include <memory>

#include "core/params/container_params.h"
#include "core/params/custom_graph.h"
#include "core/params/safe_ptr.h"
#include "core/registry/registry.h"
#include "core/text/qxi_string.h"
#include "geometry/shapes/vgeom2d.h"
#include "particles_nodes/particle.h"

// An add-on the editing side hangs on an effect. No kind is registered in the player, so
// an effect's attachment is always empty; the registry is there so that a stored name
// resolves by the family's one rule.
class EffectAttachment : public DS_IOF_Item, public IOF_Family<EffectAttachment> {};

// The time an effect sees: the capped step of this frame and the sum of the steps since
// the particle's birth.
struct EffectClock {
  float speed = 1.0f;
  float step = 0.0f;
  float elapsed = 0.0f;
  float rawTime = std::numeric_limits<float>::infinity();  // every uncapped step added
  // The parameter holding the emitter's source figure, or null. Held as the parameter, not
  // the figure: a figure replaced while particles live is then read anew, never freed.
  const QXI_SmartGeom<QXI_VGeom2D>* source = nullptr;
};

// A stored, shared description of what happens to every particle of an emitter. Each
// particle gets its own copy (CreateTransform), which shares the parameters through their
// counted holders and draws its own random values, so a changed parameter moves living
// particles at once while each keeps its own phase, sign or spread position.
class QXI_ParticlSystem_Effect : public QXI_IOF_Item {
 public:
  QXI_ParticlSystem_Effect() = default;
  // A particle's copy: shares the attachment, keeps the clock choice and leaves the name
  // behind (copying it would allocate at every birth, and nothing reads a copy's name).
  QXI_ParticlSystem_Effect(const QXI_ParticlSystem_Effect& other)
      : QXI_IOF_Item(other), attachment(other.attachment), useEffectClock(other.useEffectClock) {}
  QXI_ParticlSystem_Effect& operator=(const QXI_ParticlSystem_Effect&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // Runs once on a fresh copy, at the particle's birth.
  virtual bool InitParticle(PtclSysParticle& particle) { return true; }
  // One step on the particle; an effect never kills it.
  virtual bool Apply(const EffectClock& clock, PtclSysParticle& particle) = 0;
  // A new per-particle copy; only the wrapper QXI_PtclSysEffect<T> makes one.
  virtual QXI_ParticlSystem_Effect* CreateTransform() const = 0;

  // The name; from version 2 the attachment's class name.
  void Load(DS_IOF_Archive& archive, int version);

  qxi_string name;
  DS_SafePtr<EffectAttachment> attachment;
  bool useEffectClock = false;  // the angle family's time: elapsed seconds, not the life
};

// Effect T made usable as a per-particle transform. Used alone (outside an effects
// vector) it sees a clock at zero, so time-driven effects stay at their start.
template <class T>
class QXI_PtclSysEffect final : public T, public QXI_PtclTransform {
 public:
  using T::Apply;
  bool Apply(float, PtclSysParticle& particle) override {
    const EffectClock clock;
    T::Apply(clock, particle);
    return true;
  }
  QXI_ParticlSystem_Effect* CreateTransform() const override { return new QXI_PtclSysEffect(*this); }
  // The same copy as a transform of its own, for an owner that attaches the effect alone.
  DS_SafePtr<QXI_PtclTransform> MakeParticleCopy() const {
    return DS_SafePtr<QXI_PtclTransform>(new QXI_PtclSysEffect(*this));
  }
};

// The item reader of effect T: every stored effect is read as its wrapper.
template <class T>
class IOF_Effect_ReaderT final : public IOF_Virtual_ReaderII<QXI_IOF_Item> {
 public:
  std::unique_ptr<QXI_IOF_Item> Read(DS_IOF_Archive& archive, int version) override {
    auto effect = std::make_unique<QXI_PtclSysEffect<T>>();
    effect->Load(archive, version);
    return effect;
  }
  std::unique_ptr<QXI_IOF_Item> Create() override { return std::make_unique<QXI_PtclSysEffect<T>>(); }
};

// A graph by class tag into an effect's graph parameter; an unknown tag leaves it empty,
// and an effect with an empty graph leaves the particle as it is.
void ReadEffectGraph(DS_IOF_Archive& archive, QXI_CustomGraph& graph);

template <class T>
void RegisterEffectClass(const wchar_t* tag) {
  RegisterReader<IOF_Effect_ReaderT<T>>(FamilyRegistry<QXI_IOF_Item>(), {tag});
}
