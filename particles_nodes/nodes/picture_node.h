#pragma once
#include "core/links/file_link.h"
#include "core/params/colour_params.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/nodes/node.h"
#include "particles_nodes/nodes/picture_quads.h"
#include "particles_nodes/options/picture_options.h"
#include "player/textures/alerter_texture_src.h"

// The emitter that draws: each particle of its physics becomes one textured, coloured quad
// in the node's render record, with the shadow, outer glow and radial glow around them.
// It takes one render record, two with the radial glow.
class QXI_PtclSysNode_Picture : public QXI_PtclSysNode_Emitter {
 public:
  QXI_PtclSysNode_Picture();
  bool Save(DS_IOF_Archive& archive) override;
  // The effect, the premultiplied textures (a size of 0 taken from the texture), and the
  // three options.
  void Prepare() override;
  void Reset() override;
  int Update(float dt, const ParticleList& rootParticles) override;
  void BuildVertices(QXI_PtclSys_Obj& obj, int& index) override;
  void Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass) override;
  int CountPrepasses() const override;
  QXI_PtclSysOption_Glow* GetGlowOption() override { return &glow; }
  // The emitter's transforms, the parent's age, a copy of the spin, the atlas cell; the
  // particle is attached and remembers where it was born.
  void AttachTransforms(const DS_SafePtr<PtclSysParticle>& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

  // The quad layout of this frame from the first texture set and the node's fields.
  PictureQuadStyle QuadStyle(const TextureSet& set) const;
  // The technique of the quads: "BlendSum" or "BlendNormal", with "_PMTexture" when no
  // particle reads the background.
  const char* Technique() const;
  // Loads the texture sets, premultiplied; a size of 0 is taken from the first set, and the
  // cell aspect from its cells. Without a current document nothing loads and both stay.
  void RefreshTexture();

  QXI_AlerterTextureSRC textureSource;
  MediaParamT<unsigned int> size;
  MediaParamT<int> flipV;
  MediaParamT<int> flipU;
  SmartCOLORREF colour;
  MediaParamT<int> additive;
  QXI_PtclSysEffect<QXI_PtclSysEffect_Rotation> spin;
  MediaParamT<int> atlasLoop{1};
  DS_HLSLEffectFile effectFile{306, L"assetpak.dll"};
  ComRef<ID3DXEffect> effect;
  D3DXVECTOR3 axisX{1, 0, 0};
  D3DXVECTOR3 axisY{0, 1, 0};
  uint32_t frameFlags = 0;  // bit 0: a particle asked for the background
  QXI_PtclSysOption_Glow glow;
  QXI_PtclSysOption_RadialGlow radialGlow;
  QXI_PtclSysOption_Shadow shadow;
  int reserved1 = 1;
  int reserved2 = 1;

 protected:
  // Takes the glow's pass, then draws `count` records from `index` (and the radial glow's
  // record after them) with the shadow, the glow and the node's technique.
  void DrawRecords(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass, size_t count,
                   bool withRadial);
};

// A picture node whose picture settings are never stored.
class QXI_PtclSysNode_Blank : public QXI_PtclSysNode_Picture {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // The emitter block alone.
  void Load(DS_IOF_Archive& archive, int version);
};

// A picture that bursts into pieces and comes back; each piece shows the part of the
// texture under it.
class QXI_PtclSysNodePic_Explode : public QXI_PtclSysNode_Picture {
 public:
  QXI_PtclSysNodePic_Explode();
  bool Save(DS_IOF_Archive& archive) override;
  void AttachTransforms(const DS_SafePtr<PtclSysParticle>& particle) override;
  void Load(DS_IOF_Archive& archive, int version);

 protected:
  // The pieces come from the parent node's particles.
  const ParticleList& PhysicsParents(const ParticleList& rootParticles) const override;
};
