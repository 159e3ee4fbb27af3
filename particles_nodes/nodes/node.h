#pragma once
#include <d3dx9math.h>

#include "core/params/container_params.h"
#include "core/registry/registry.h"
#include "particles_nodes/effects/effects_vector.h"
#include "particles_nodes/laws/kinematic_laws.h"
#include "particles_nodes/physics/point_groups.h"

class DS_ABRender;
class QXI_PtclSys_Obj;
class QXI_PtclSysOption_Glow;

// An add-on the editing side hangs on a node. No kind is registered in the player, so a
// node's attachment is always empty.
class NodeAttachment : public DS_IOF_Item, public IOF_Family<NodeAttachment> {};

// A node of a particle-system tree. Each frame the tree runs top down: a node's physics
// advances and makes particles, the node gives each newborn its transforms and hands the
// newborn to its children, which emit from them, then the children update. Drawing nodes
// build their vertices and draw from the last child to the first.
//
// A node owns its children, effects and physics; children point back to their parent.
// Particle lists passed down are the passer's own; an empty list stands for none.
class QXI_PtclSys_Node : public QXI_IOF_Item {
 public:
  QXI_PtclSys_Node() = default;
  QXI_PtclSys_Node(const QXI_PtclSys_Node&) = delete;
  QXI_PtclSys_Node& operator=(const QXI_PtclSys_Node&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // The parent chain's offsets, the root's first, composed after `m`.
  virtual void ConcatTransform(D3DXMATRIX& m) const;
  // Undoes the node offsets from this node up to the root.
  virtual void ToNodeSpace(D3DXVECTOR3& point) const;
  // Loads resources, children first.
  virtual void Prepare();
  // Drops the particles of the node's subtree.
  virtual void Reset();
  // The parent node's new particles.
  virtual void TakeParentParticles(const ParticleList& parents);
  // Advances the subtree; answers the render records it needs.
  virtual int Update(float dt, const ParticleList& rootParticles);
  virtual void BuildVertices(QXI_PtclSys_Obj& obj, int& index);
  // `pass` is the slide's count of capture passes, taken by the glowing nodes.
  virtual void Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass);
  virtual int CountPrepasses() const;
  virtual bool NeedsDepthSort() const { return parent && parent->NeedsDepthSort(); }
  virtual QXI_PtclSysOption_Glow* GetGlowOption() { return nullptr; }
  // The parameter holding the node's source figure (null for none), read live by the
  // children's effects.
  virtual const LawShape* GetSourceShape() const { return nullptr; }
  virtual const ParticleList* GetParticles() const { return nullptr; }
  // The points the subtree holds, for its system's point budget.
  virtual size_t CountPoints() const;

  // A parameter changed: the subtree drops its particles and emits again from the parent's.
  void OnParamChanged();
  // Name, children; from version 2 the attachment's name and the effects.
  void Load(DS_IOF_Archive& archive, int version);

  qxi_string name;
  EffectList effects;
  DS_SafePtr<NodeAttachment> attachment;
  QXI_SmartVectorPtr<QXI_PtclSys_Node> children;
  QXI_PtclSys_Node* parent = nullptr;
};

// The root: one particle, placed by its physics, that every child emits from. Its frames and
// bursts run under the tree's point budget.
class QXI_PtclSysNode_Root : public QXI_PtclSys_Node {
 public:
  QXI_PtclSysNode_Root();
  bool Save(DS_IOF_Archive& archive) override;
  void ConcatTransform(D3DXMATRIX& m) const override;
  void ToNodeSpace(D3DXVECTOR3& point) const override;
  // The children take the root particle; the argument is not used.
  void TakeParentParticles(const ParticleList& parents) override;
  int Update(float dt, const ParticleList& rootParticles) override;
  const ParticleList* GetParticles() const override { return &physics->particles; }

  // One frame of the tree; in timing mode 1 the timeline value fades the whole system.
  int RunFrame(int timingMode, float step, float timelineValue);
  // The root physics (kept only when it is a root point), then the node block.
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_PtclSysPhys_RootPnt> physics;
  PointBudget budget;

 private:
  ParticleList none_;
  ParticleList scratch_;
};

// A node that emits from its parent's particles through its physics. One whose physics could
// not be read runs on an empty point set.
class QXI_PtclSysNode_Emitter : public QXI_PtclSys_Node {
 public:
  QXI_PtclSysNode_Emitter();
  bool Save(DS_IOF_Archive& archive) override;
  void ConcatTransform(D3DXMATRIX& m) const override;
  void ToNodeSpace(D3DXVECTOR3& point) const override;
  void Reset() override;
  void TakeParentParticles(const ParticleList& parents) override;
  int Update(float dt, const ParticleList& rootParticles) override;
  bool NeedsDepthSort() const override;
  const LawShape* GetSourceShape() const override { return &physics->shape; }
  const ParticleList* GetParticles() const override { return &physics->particles; }
  // The effects transform (set up at once), then the motion unless the particle was placed
  // by displacement. The newborn comes in its holder, for nodes that keep it.
  virtual void AttachTransforms(const DS_SafePtr<PtclSysParticle>& particle);
  // The physics (kept only when it is a point set), then the node block.
  void Load(DS_IOF_Archive& archive, int version);

  DS_SafePtr<QXI_PtclSysPhys_Points> physics;

 protected:
  // The physics block, kept only when it is a point set (an empty point set otherwise).
  void LoadPhysics(DS_IOF_Archive& archive);
  // What the physics update receives as parents.
  virtual const ParticleList& PhysicsParents(const ParticleList& rootParticles) const {
    return rootParticles;
  }
  // Gives the newborn their transforms and hands them to the children.
  void HandOnNewborn();
  int UpdateChildren(float dt, const ParticleList& rootParticles);

  ParticleList newborn_;  // this frame's new particles, kept for its room
};

// Children running along a curve; its own newborn are neither set up nor handed on.
class QXI_PtclSysNode_Track : public QXI_PtclSysNode_Emitter {
 public:
  QXI_PtclSysNode_Track();
  bool Save(DS_IOF_Archive& archive) override;
  int Update(float dt, const ParticleList& rootParticles) override;
  void Load(DS_IOF_Archive& archive, int version);
};
