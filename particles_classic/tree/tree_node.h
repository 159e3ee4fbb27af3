#pragma once
#include <d3dx9.h>

#include "core/params/container_params.h"
#include "core/registry/registry.h"
#include "particles_nodes/geometry/emit_geometry.h"

class DS_ABRender;
class QXI_PSTree_Node;
class QXI_PtclSys_Mesh;

// What a node knows of whatever it hangs below: a node or the root. The parent feeds its
// children particles to emit from.
class QXI_PSTree_Node_Parent {
 public:
  virtual ~QXI_PSTree_Node_Parent() = default;

  // Hands `child` every particle it emits from.
  virtual void FeedChild(QXI_PSTree_Node& child) = 0;
  virtual void SetParent(QXI_PSTree_Node_Parent* parent) { parentLink = parent; }

  // Null in the root and in a node not yet attached.
  QXI_PSTree_Node_Parent* parentLink = nullptr;
};

using TreeChildren = QXI_SmartVectorPtr<QXI_PSTree_Node>;

// A node of the particle-system tree. Its geometry makes the node's particles from its
// parent's: once per parent particle handed over (a burst), and every frame per live
// parent particle. Particles flow top down: new particles reach the children before they
// are first advanced. Drawing walks the tree from the last child to the first, and every
// leaf takes the next render record of the run-time object.
class QXI_PSTree_Node : public QXI_IOF_Item, public QXI_PSTree_Node_Parent {
 public:
  // A plain geometry that emits nothing.
  QXI_PSTree_Node();
  QXI_PSTree_Node(const QXI_PSTree_Node&) = delete;
  QXI_PSTree_Node& operator=(const QXI_PSTree_Node&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // Name, geometry (a plain one stays when the stored one cannot be read), children; then
  // the children learn their parent.
  void Load(DS_IOF_Archive& archive, int version);

  void FeedChild(QXI_PSTree_Node& child) override { child.TakeParticles(geometry->Particles); }
  // Stores the link; the geometry's depth counts the links above the new parent. The
  // children's depths follow.
  void SetParent(QXI_PSTree_Node_Parent* parent) override;

  // Every particle of the node dies at its next update, and the node bursts again from all
  // of its parent's particles.
  virtual void RefreshFromParent();
  virtual int CountBackgroundUsers() const { return 0; }
  // Each particle's burst in turn.
  virtual void TakeParticles(const ParticleList& particles);
  // The burst from one parent particle, handed on to the children.
  virtual void TakeParticle(DS_SafePtr<PtclSysParticle> particle);
  // Advances the subtree by `dt`; answers the render records it needs.
  virtual int Update(float dt, const ParticleList& parents) = 0;
  virtual void BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) = 0;
  // Draws with `effect` (borrowed for the call; may be null). `pass` is the slide's count
  // of capture passes, taken by the nodes that keep the background.
  virtual void Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* effect, DS_ABRender& renderer,
                    int& pass) = 0;
  virtual void Attach();
  virtual void ClearParticles();
  // The points the subtree holds, for the tree's point budget.
  virtual size_t CountPoints() const;

  qxi_string name;
  DS_SafePtr<QXI_PtclSys_Geometry> geometry;
  TreeChildren children;

 protected:
  ParticleList burst_;  // one burst, kept for its room
};

// An inner node: it only passes its particles on.
class QXI_PSTree_Stem : public QXI_PSTree_Node {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  int CountBackgroundUsers() const override;
  // Emits from every parent, hands the new particles on, advances its own, then updates
  // the children from them; answers the children's sum.
  int Update(float dt, const ParticleList& parents) override;
  void BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) override;
  void Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* effect, DS_ABRender& renderer,
            int& pass) override;

 private:
  ParticleList emitted_;  // this frame's new particles, kept for its room
};

// The children list as stored: a count, then each child's tagged block; children of
// another class are skipped. Reading ends with the stream.
void ReadTreeChildren(DS_IOF_Archive& archive, TreeChildren& children);
void SaveTreeChildren(DS_IOF_Archive& archive, const TreeChildren& children);
