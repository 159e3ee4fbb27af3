#pragma once
#include <vector>

#include "core/params/param_vectors.h"
#include "particles_classic/tree/tree_leaf.h"
#include "particles_classic/tree/tree_root.h"

// A ready-made tree: a root that also keeps which preset it was made from and the preset's
// numbers. They are read and written with it; nothing in the tree reads them.
class QXI_PtclSysPreset : public QXI_PSTree_Root {
 public:
  QXI_PtclSysPreset() = default;
  // As the root's copy, with parameters of their own holding the same values.
  QXI_PtclSysPreset(const QXI_PtclSysPreset& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  int GetKind() const override { return 3; }
  QXI_PSTree_Root* Clone() const override { return new QXI_PtclSysPreset(*this); }

  unsigned int presetNumber = 0;
  std::vector<float> presetValues;
  UIntParamVector presetParameters;
};

// A leaf drawn with the technique "PartyBalloon", which lays two light maps (texture sets
// 1 and 2, opacities in percent) over the balloon image (set 0). It has no glow and never
// asks for the background.
class QXI_PartyBalloon : public QXI_PSTree_Leaf {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  int CountBackgroundUsers() const override { return 0; }
  void Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* effect, DS_ABRender& renderer,
            int& pass) override;

  UINTSclaleTo<float> lightMap1{0.01f, 0.0f, 0};
  UINTSclaleTo<float> lightMap2{0.01f, 0.0f, 0};
};
