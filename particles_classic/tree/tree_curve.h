#pragma once
#include <vector>

#include "particles_classic/tree/curve_ribbon.h"
#include "particles_classic/tree/custom_selector.h"
#include "particles_classic/tree/tree_leaf.h"
#include "particles_nodes/physics/curve_physics.h"

// A leaf whose particles are curves: a curve physics, chosen by key among stored ones,
// makes a line particle per parent particle, and each line's curve is drawn as a textured
// ribbon whose width and opacity follow a start / middle / end profile. An inner glow may
// be laid inside the ribbons.
class QXI_PSTree_Curve : public QXI_PSTree_Leaf {
 public:
  QXI_PSTree_Curve();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // The physics makes its curves again.
  void RefreshFromParent() override;
  // A line per parent, coloured from the colour list, with a random atlas cell.
  void TakeParticles(const ParticleList& parents) override;
  // Reached from the root only: the curve's own line for it.
  void TakeParticle(DS_SafePtr<PtclSysParticle> particle) override;
  // The physics' step; one record.
  int Update(float dt, const ParticleList& parents) override;
  // Every curve's ribbon that fits one record.
  void BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) override;
  // As a leaf, then the inner glow when it is on and its effect is there.
  void Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* effect, DS_ABRender& renderer,
            int& pass) override;
  // As a leaf, then the inner glow's targets and the second effect.
  void Attach() override;
  void ClearParticles() override;
  // The leaf's particles and the curves' points.
  size_t CountPoints() const override;
  // The leaf's resources, then a random atlas cell for every line.
  void LoadResources() override;

  // The ribbon look of this frame.
  CurveRibbonStyle RibbonStyle() const;
  // The current physics as a curve physics; null otherwise.
  QXI_PtclSysPhys_Curves* Curves() const;

  MediaParamT<unsigned int> middleLength{0};
  MediaParamT<unsigned int> endLength{0};
  MediaParamT<unsigned int> startLength{0};
  CurveProfileParams widthProfile;
  CurveProfileParams opacityProfile;
  MediaParamT<unsigned int> ribbonWidth{40};
  MediaParamT<int> ribbonMode{1};
  ComRef<ID3DXEffect> secondEffect;
  MediaParamT<unsigned int> innerGlow{0};
  QXI_InnerGlowEffect innerGlowEffect;  // its reduction and colour are the stored settings
  QXI_T_CustomSelector<int, QXI_PtclSys_Physics> physicsChoices;
  DS_HLSLEffectFile secondEffectFile{202, L"assetpak.dll"};
  DS_SafePtr<QXI_PtclSys_Physics> physics;

 private:
  void GiveRandomCell(PtclSysParticle& line) const;
  // Writes the whole curves from `first` on that fit into `record`; answers the first
  // curve left for the next record.
  size_t FillCurveRecord(DS_IndexedMesh<DX_V::PCT>& record, const std::vector<StripeRecord>& stripes,
                         size_t first);

  ParticleList born_;     // one emission, kept for its room
  ParticleList spawned_;  // what the physics' step hands back, let go at once
  CurveRibbon ribbon_;
  std::vector<uint16_t> indices_;  // this frame's indices, written with the vertices
};
