#pragma once
#include <vector>

#include "core/params/param_bindings.h"
#include "particles_nodes/nodes/line_ribbon.h"
#include "particles_nodes/nodes/picture_node.h"

// A picture node that reloads its texture the moment its texture source changes, so a
// swapped or edited picture shows at once. Only the line node is stored as one.
class QXI_PtclSysNodePic_TexDynamic : public QXI_PtclSysNode_Picture {
 public:
  QXI_PtclSysNodePic_TexDynamic();
  bool Save(DS_IOF_Archive& archive) override;
  // The picture block's version, then the picture node's fields.
  void Load(DS_IOF_Archive& archive, int version);

 private:
  ParamBindings<QXI_PtclSysNodePic_TexDynamic> textureBindings_{this};
};

// Draws each particle as a ribbon along its own x axis, shaped by the first ribbon
// record's width and transparency graphs. Ribbons go into as many records as buffers of
// 16-bit indices need, each record holding whole ribbons.
class QXI_PtclSysNode_Line : public QXI_PtclSysNodePic_TexDynamic {
 public:
  QXI_PtclSysNode_Line();
  bool Save(DS_IOF_Archive& archive) override;
  int Update(float dt, const ParticleList& rootParticles) override;
  void BuildVertices(QXI_PtclSys_Obj& obj, int& index) override;
  void Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass) override;
  void Load(DS_IOF_Archive& archive, int version);
  // A particle's ribbon placement: the anchor's shift along x, then the particle's matrix.
  D3DXMATRIX RibbonMatrix(const PtclSysParticle& particle) const;

  // Percent of the ribbon length the ribbon is shifted back: 0 starts it at the particle,
  // 100 ends it there.
  UINTSclaleTo<float> anchor{-0.01f, 0.0f, 0};
  std::vector<LineRibbonParams> ribbons;
  std::vector<RibbonPoint> points;  // the first record's points, made at every build

 private:
  // Ribbons of `pointCount` points one record holds.
  static size_t RibbonsPerRecord(size_t pointCount);

  size_t records_ = 1;  // ribbon records of this frame
};
