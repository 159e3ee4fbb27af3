#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "core/params/container_params.h"
#include "core/registry/registry.h"
#include "core/text/qxi_string.h"
#include "geometry/shapes/vgeom2d.h"
#include "particles_nodes/particle.h"
#include "particles_nodes/point_budget.h"

// What produced a physics' shape on the editing side. No origin class is registered in the
// player, so CreateByName always gives none and a loaded physics has no origin.
class PtclSysOrigin {
 public:
  virtual ~PtclSysOrigin() = default;
  // The class name a physics stores for its origin.
  virtual qxi_string GetName() const = 0;
  // A new shape made from the current one (which may be null), or null.
  virtual std::unique_ptr<QXI_VGeom2D> MakeShape(const QXI_VGeom2D* current) = 0;

  static ClassRegistry<IOF_Virtual_ReaderII<PtclSysOrigin>>& ReaderRegistry() {
    return FamilyRegistry<PtclSysOrigin>();
  }
  // An empty holder when the name is not registered.
  static DS_SafePtr<PtclSysOrigin> CreateByName(const qxi_string& name);
};

// The editing side's double dispatch over the physics kinds; the player never visits.
class PhysicsVisitor;

// Where a node's particles come from: the physics makes them (from nothing, a figure or
// the parent node's new particles), keeps them, advances them each frame and drops the
// dead. Per-frame results go into vectors the caller keeps and reuses, cleared first, so
// a steady frame allocates nothing.
class QXI_PtclSys_Physics : public QXI_IOF_Item {
 public:
  QXI_PtclSys_Physics() = default;
  QXI_PtclSys_Physics(const QXI_PtclSys_Physics&) = delete;
  QXI_PtclSys_Physics& operator=(const QXI_PtclSys_Physics&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  virtual void Clear() = 0;
  // The particles made from `parents`, the parent node's new particles; none here.
  virtual void Emit(const ParticleList& parents, ParticleList& out) { out.clear(); }
  // Advances the particles; `out` gets those born in this step. `list` is the node's
  // particle list, passed through.
  virtual void Update(const ParticleList& list, float dt, ParticleList& out) = 0;
  // Re-runs the particles' transforms from their start; `out` gets none here.
  virtual void Refresh(ParticleList& out) { out.clear(); }
  virtual bool Accept(PhysicsVisitor& visitor) { return false; }
  // Takes the origin and the shape it makes from the current one; false, changing
  // nothing, for an empty origin or one that makes no shape.
  bool SetOrigin(DS_SafePtr<PtclSysOrigin> newOrigin);

  // From version 2 the origin name, from version 3 the shape flag and the shape.
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<PtclSysOrigin> origin;
  QXI_SmartGeom<QXI_VGeom2D> shape;
};

// A physics that keeps and advances a vector of particles, in creation order, and spawns
// nothing by itself. It never holds more than kMaxParticles, and makes none while its
// system's point budget is spent.
class QXI_PtclSysPhys_Points : public QXI_PtclSys_Physics {
 public:
  static constexpr size_t kMaxParticles = 65536;

  bool Save(DS_IOF_Archive& archive) override;
  void Clear() override { particles.clear(); }
  // Updates every particle and drops the dead in one pass that keeps the order of the rest.
  void Update(const ParticleList& list, float dt, ParticleList& out) override;
  void Refresh(ParticleList& out) override;
  virtual bool NeedsDepthSort() const { return false; }
  // Called by the derived kinds for each particle they make.
  virtual void OnParticleCreated(PtclSysParticle& particle) {}
  // Larger world z first; equal z in no particular order. Allocates nothing once it has
  // sorted as many particles before.
  void SortByDepth();

  void Load(DS_IOF_Archive& archive, int version);

  ParticleList particles;

 protected:
  bool IsFull() const { return particles.size() >= kMaxParticles || PointBudget::Room() == 0; }
  // Keeps a particle just made, counted against the point budget.
  void Hold(const DS_SafePtr<PtclSysParticle>& made) {
    particles.push_back(made);
    PointBudget::Charge(1);
  }

 private:
  using DepthKey = std::pair<float, DS_SafePtr<PtclSysParticle>>;
  std::vector<DepthKey> depthOrder_;  // room kept between sorts
};
