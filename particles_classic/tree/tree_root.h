#pragma once
#include <d3dx9.h>

#include <vector>

#include "core/links/file_link.h"
#include "core/params/scaled_param.h"
#include "core/params/smart_point.h"
#include "particles_classic/tree/tree_node.h"
#include "player/render/com_ref.h"
#include "player/render/meshes.h"
#include "player/scene/render_object.h"

class QXI_PtclSys_Mesh;

// The scene object of a particle-system tree: one seed particle at its position that the
// children emit from, the tree's scale, transparency and speed, and the effect every leaf
// draws with. Its run-time object works on a clone that shares the nodes and the seed.
class QXI_PSTree_Root : public DS_ABObj_Constructor, public QXI_PSTree_Node_Parent {
 public:
  QXI_PSTree_Root();
  // Shares the children and the seed particle; one more reference to the effect.
  QXI_PSTree_Root(const QXI_PSTree_Root&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Fields of older versions keep their defaults (a version 1 root keeps its particles on
  // a restart).
  void Load(DS_IOF_Archive& archive, int version);
  int GetKind() const override { return 8; }
  // With `restartClears` set, the tree is emptied and bursts again from the seed, whose
  // age starts over; otherwise the particles live on.
  void Restart() override;
  DS_ABObj* CreateRenderObject() override;

  virtual QXI_PSTree_Root* Clone() const { return new QXI_PSTree_Root(*this); }
  // The effect; the scene centre as position unless the placement is kept; every child
  // attaches, bursts from the seed and learns its parent.
  virtual void Prepare();

  void FeedChild(QXI_PSTree_Node& child) override { child.TakeParticle(seed); }

  // One frame at local time `time`: the clock, the seed, the tree, the records and their
  // vertices.
  void AdvanceFrame(QXI_PtclSys_Mesh& mesh, float time);
  // The step the nodes got in the last frame.
  float NodeStep() const { return nodeStep_; }
  // The points the whole tree holds.
  size_t CountPoints() const;

  DS_HLSLEffectFile effectFile{185, L"assetpak.dll"};
  DX_SmartPnt position;
  TreeChildren children;
  MediaParamT<int> restartClears;
  UINTSclaleTo<float> scale{0.01f, 0.0f, 100};
  UINTSclaleTo<float> transparency{-0.01f, 1.0f, 0};
  int storedInteger = 0;
  // Its clock is the tree's: `clockTime` the local time, `step` the last frame's step.
  MediaSpeedParam speed;
  QXI_PtclSys_Mesh* runtime = nullptr;  // not owned
  DS_SafePtr<PtclSysParticle> seed;
  ComRef<ID3DXEffect> effect;
  // Frames and bursts run under it.
  PointBudget budget;

 private:
  float nodeStep_ = 0;
  ParticleList seedList_;
};

// The run-time object of a particle-system tree: one render record per leaf, in drawing
// order.
class QXI_PtclSys_Mesh : public DS_ABObj {
 public:
  explicit QXI_PtclSys_Mesh(QXI_PSTree_Root* root) : DS_ABObj(root), root_(root) {}

  void Update(float time) override { root_->AdvanceFrame(*this, time); }
  void Render(DS_ABRender& renderer, int& pass) override;
  // How many leaves keep the background; none while disabled.
  int NeedsPrepass() const override;

  QXI_PSTree_Root* Root() const { return root_; }

  std::vector<DS_IndexedMesh<DX_V::PCT>> records;

 private:
  QXI_PSTree_Root* root_;
};
