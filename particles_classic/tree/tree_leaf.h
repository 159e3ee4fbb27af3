#pragma once

#include <utility>

#include "core/links/file_link.h"
#include "core/params/angle_params.h"
#include "core/params/colour_records.h"
#include "core/params/controls.h"
#include "core/params/spread_params.h"
#include "particles_classic/tree/leaf_quads.h"
#include "particles_classic/tree/tree_node.h"
#include "player/render/blur_effect.h"
#include "player/render/com_ref.h"
#include "player/render/meshes.h"
#include "player/textures/alerter_texture_src.h"

// The node of the tree that draws: every particle its geometry makes becomes one textured,
// coloured quad in the leaf's render record, stretched along a direction over its life,
// with an optional blurred glow behind the leaf. It draws with the effect the root hands
// down; its own effect blurs the glow.
class QXI_PSTree_Leaf : public QXI_PSTree_Node {
 public:
  // Stored blur rounds beyond this would stall every frame.
  static constexpr int kMaxBlurRounds = 32;

  QXI_PSTree_Leaf();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  int CountBackgroundUsers() const override { return glowMode.Value() == 2 ? 1 : 0; }
  // The burst from `particle`, each new particle coloured from the colour list. Nothing is
  // handed on.
  void TakeParticle(DS_SafePtr<PtclSysParticle> particle) override;
  // Frame animation and the particles' update; one record.
  int Update(float dt, const ParticleList& parents) override;
  void BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) override;
  // The glow (when on), then the quads with the technique of the blend and the texture's
  // alpha. The background pass is taken whether or not anything is drawn.
  void Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* effect, DS_ABRender& renderer,
            int& pass) override;
  // Textures (and again whenever the texture source changes), the glow targets at the
  // scene's size, and the leaf's own effect for the glow's blur.
  void Attach() override;
  // The textures, and the atlas grid for the geometry's cells.
  virtual void LoadResources();

  // "BlendNormal", "BlendNormal_AlphaPM" or "BlendSum", by the blend and whether the
  // texture comes premultiplied.
  const char* Technique() const;
  // This frame's quad layout.
  LeafQuadStyle QuadStyle() const;

  DS_HLSLEffectFile effectFile{202, L"assetpak.dll"};
  QXI_AlerterTextureSRC texture;
  MediaParamT<int> flipV;
  MediaParamT<int> flipU;
  MediaParamT<unsigned int> size;
  ColorListParams colours;
  MediaParamT<int> blend;
  MediaParamT<int> glowMode;
  MediaParamT<unsigned long> glowColour{0};
  UINTSclaleTo<float> glowBrightness{0.02f, 0.0f, 0};
  MediaParamT<int> blurRounds;
  GraphSpreadParam stretch;
  MediaDirection stretchDirection;
  UINTSclaleTo<float> pivotX{0.01f, -0.5f, 50};
  UINTSclaleTo<float> pivotY{0.01f, -0.5f, 50};
  int kind = 995;
  QXI_BlurSurface glowSurface;  // its reduction is the glow size
  int screenWidth = 0;
  int screenHeight = 0;
  ComRef<ID3DXEffect> effect;

 protected:
  // The leaf block's fields, without its head; the node block follows.
  void SaveLeafFields(DS_IOF_Archive& archive);
  // The record at the cursor, which moves on; null past the records.
  static DS_IndexedMesh<DX_V::PCT>* TakeRecord(QXI_PtclSys_Mesh& mesh, int& cursor);
  // The leaf's `recordsTaken` records from the cursor on, as far as the mesh holds them;
  // the cursor moves past all of them.
  std::pair<DS_IndexedMesh<DX_V::PCT>*, DS_IndexedMesh<DX_V::PCT>*> TakeRecords(QXI_PtclSys_Mesh& mesh,
                                                                                int& cursor) const;
  // How many records the leaf fills each frame: what its update answers.
  int recordsTaken = 1;
  // Writes the quads of `particles` into `record`; `write` fills plain memory.
  template <class Write>
  static void FillRecord(DS_IndexedMesh<DX_V::PCT>& record, size_t quads, Write&& write);

 private:
  void Glow(DS_IndexedMesh<DX_V::PCT>* first, DS_IndexedMesh<DX_V::PCT>* last, ID3DXEffect* effect,
            DS_ABRender& renderer);

  SmartCalbackCtrl<QXI_PSTree_Leaf> textureControl_{&QXI_PSTree_Leaf::LoadResources};
};

template <class Write>
void QXI_PSTree_Leaf::FillRecord(DS_IndexedMesh<DX_V::PCT>& record, size_t quads, Write&& write) {
  const UINT made = record.AllocateQuadBatches(static_cast<UINT>(quads));
  record.SetIndexedPrimitiveCount(2 * made);
  if (made > 0) record.WriteVertexData([&](DX_V::PCT* out) { write(out, static_cast<size_t>(made)); });
}
