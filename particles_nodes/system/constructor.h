#pragma once
#include <vector>

#include "core/params/scaled_param.h"
#include "particles_nodes/nodes/node.h"
#include "player/render/meshes.h"
#include "player/scene/render_object.h"

class QXI_PtclSys_Obj;

// The scene object of a node-based particle system: the node tree and a playback speed.
// Its run-time object works on a copy that shares the tree and keeps its own clock.
class QXI_PtclSys_Constructor : public DS_ABObj_Constructor {
 public:
  // A root at position 0 and speed 100.
  QXI_PtclSys_Constructor();
  // Shares the tree; copies the speed and its clock.
  QXI_PtclSys_Constructor(const QXI_PtclSys_Constructor& other) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // The root node (kept only when it is a root), from version 2 the speed, then the base.
  void Load(DS_IOF_Archive& archive, int version);
  // Drops every particle below the root; the children take the root particle again.
  void Restart() override;
  DS_ABObj* CreateRenderObject() override;

  virtual QXI_PtclSys_Constructor* Clone() const { return new QXI_PtclSys_Constructor(*this); }
  // Loads the tree's resources; the children of the root take the root particle.
  void PrepareTree();
  // One frame at local time `time`: the capped, scaled step, the tree's update, as many
  // records as the tree asks for, and their vertices. Answers the record count.
  int AdvanceTime(QXI_PtclSys_Obj& obj, float time);

  // Empty when the stored root could not be read: such a system plays as empty.
  DS_SafePtr<QXI_PtclSysNode_Root> root;
  MediaSpeedParam speed;
};

// The same object under another tag.
class QXI_PtclSys_Builder : public QXI_PtclSys_Constructor {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  QXI_PtclSys_Constructor* Clone() const override { return new QXI_PtclSys_Builder(*this); }
  // The builder's own version is not used: the constructor block follows.
  void Load(DS_IOF_Archive& archive, int version);
};

// The run-time object: the render records the picture nodes fill, in tree order.
class QXI_PtclSys_Obj : public DS_ABObj {
 public:
  explicit QXI_PtclSys_Obj(QXI_PtclSys_Constructor* copy) : DS_ABObj(copy), system_(copy) {}

  void Update(float time) override { system_->AdvanceTime(*this, time); }
  // Draws the tree; the glowing nodes take the passes announced.
  void Render(DS_ABRender& renderer, int& pass) override;
  // The passes of the glowing nodes; none while disabled.
  int NeedsPrepass() const override;
  bool DrawsPremultiplied() const override { return true; }

  QXI_PtclSys_Constructor* System() const { return system_; }

  std::vector<MeshBufferTex2> records;

 private:
  QXI_PtclSys_Constructor* system_;
};
