#pragma once
#include "core/params/scaled_param.h"
#include "objects/three_d/obj_3d_ctrl.h"

// Butterflies: a body mesh and two flapping wing frames per instance, each flying freely in
// the view rectangle. `size` is a percentage; the inherited model and texture are the wing's.
class DS_ButterflyConstructor : public DS_3D_Obj_Ctrl {
 public:
  static constexpr int kVersion = 2;

  DS_ButterflyConstructor();
  DS_ButterflyConstructor(const DS_ButterflyConstructor& other) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // The wing scale from version 2.
  void Load(DS_IOF_Archive& archive, int version);

  // The body record, then the two-sided wing record.
  void LoadMeshes(std::vector<TexturedMesh>& meshes) override;
  // Every root to the body record, every pair of wings to the wing record.
  void LinkFrames(const std::vector<FrameTree>& instances, std::vector<TexturedMesh>& meshes) override;
  DS_Frame* CreateInstance() override;
  DS_3D_Obj_Ctrl* Clone() const override { return new DS_ButterflyConstructor(*this); }

  DS_ImageFileLink bodyTexture;
  DS_MeshFile bodyModel;
  // Kept and stored; nothing in the player reads them.
  UINTSclaleTo<float> firstPercentage{1.0f, 0.0f, 50};
  UINTSclaleTo<float> secondPercentage{1.0f, 0.0f, 50};
  // The uniform scale of the wing frames.
  float wingScale = 1.0f;
};
