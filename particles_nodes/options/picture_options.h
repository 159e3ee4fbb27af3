#pragma once
#include <d3dx9.h>

#include "core/params/angle_params.h"
#include "core/params/colour_params.h"
#include "core/params/media_param_t.h"
#include "core/params/scaled_param.h"
#include "core/params/spread_params.h"
#include "particles_nodes/particle.h"
#include "player/render/blur_effect.h"
#include "player/render/com_ref.h"
#include "player/render/meshes.h"
#include "player/textures/alerter_texture_src.h"

class DS_ABRender;

// The texture source's tagged block; a parameter without a source writes a source of no
// frames, so that the block still reads back.
void SaveTextureSourceBlock(DS_IOF_Archive& archive, const QXI_AlerterTextureSRC& texture);

// The drawing options a picture node carries around its quads: a drop shadow and an outer
// glow that blur a copy of the node's picture, and a radial glow of one more quad per
// particle. Disabled options build and draw nothing.

class QXI_PtclSys_Option {
 public:
  explicit QXI_PtclSys_Option(const wchar_t* optionName) : name(optionName) {}

  bool IsEnabled() const { return enabled.Value() != 0; }

  MediaParamT<int> enabled;
  qxi_string name;
  int blockVersion = 1;
};

// What the shadow and the glow share: a blur surface on the blur effect (202) and the blur
// rounds, capped at kMaxBlurRounds.
class QXI_PtclSysOption_Blur : public QXI_PtclSys_Option {
 public:
  // Stored counts in the millions would stall every frame.
  static constexpr int kMaxBlurRounds = 32;

  using QXI_PtclSys_Option::QXI_PtclSys_Option;

  // Screen size from the scene context, the blur targets at it, and the blur effect.
  void Restore();
  // Whether the capture began; a surface made before its slide had a size makes its
  // targets now.
  bool BeginCapture(DS_ABRender& renderer);
  // Blurs what was captured and sets the glow parameters on the effect: "GlowTexture",
  // "GlowColor" from `colourRef`, "GlowBrightness". False without an effect.
  bool BlurAndSetGlow(DS_ABRender& renderer, int rounds, unsigned long colourRef, float brightness);

  QXI_BlurSurface blur;
  ComRef<ID3DXEffect> effect;
};

class QXI_PtclSysOption_Shadow : public QXI_PtclSysOption_Blur {
 public:
  QXI_PtclSysOption_Shadow();
  // Draws `mesh` moved by the shadow's offset into the blur, then the blurred shadow.
  void Draw(DS_ABRender& renderer, MeshBufferTex2& mesh, ID3DXEffect* meshEffect);
  // The shadow's offset: the angle's direction times the distance, drawn from nothing.
  D3DXVECTOR3 Offset() const;
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<unsigned long> colour{0x000000};
  MediaParamT<int> blurRounds;
  UINTSclaleTo<float> brightness{0.01f, 0.0f, 50};
  GraphSpreadParam distance;
  QXI_SmartAngle angle{315};
};

class QXI_PtclSysOption_Glow : public QXI_PtclSysOption_Blur {
 public:
  QXI_PtclSysOption_Glow();
  // Whether drawing the glow takes a capture pass of the slide.
  bool TakesPass() const { return IsEnabled() && blendMode.Value() >= 1; }
  // Blurs what the node captured and lays it over the scene by the blend mode.
  void Compose(DS_ABRender& renderer);
  // The technique of the blend mode; "DrawGlowNormal" where the renderer has no
  // background.
  const char* Technique(bool background) const;
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  MediaParamT<int> blendMode{3};
  MediaParamT<int> blurRounds{1};
  MediaParamT<unsigned long> colour{0x00FFFF};
  UINTSclaleTo<float> brightness{0.02f, 0.0f, 100};
  int ownVersion = 2;
};

class QXI_PtclSysOption_RadialGlow : public QXI_PtclSys_Option {
 public:
  // Takes a soft circle as its texture when that source class is registered.
  QXI_PtclSysOption_RadialGlow();
  QXI_PtclSysOption_RadialGlow(const QXI_PtclSysOption_RadialGlow&) = delete;
  QXI_PtclSysOption_RadialGlow& operator=(const QXI_PtclSysOption_RadialGlow&) = delete;

  // The radial-glow effect (185) and the texture's sets, premultiplied.
  void Restore();
  // One quad per particle of `particles` into `mesh`; `nodeSize` scales the option's size.
  void BuildVertices(MeshBufferTex2& mesh, const ParticleList& particles, float nodeSize) const;
  void Draw(const MeshBufferTex2& mesh) const;
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  UINTSclaleTo<float> size{0.01f, 0.0f, 50};
  MediaParamT<int> blendMode;
  SmartCOLORREF colour;
  QXI_AlerterTextureSRC texture;
  ComRef<ID3DXEffect> effect;
  int ownVersion = 1;

 private:
  void ReloadTexture();
  SmartCalbackCtrl<QXI_PtclSysOption_RadialGlow> textureControl_{
      &QXI_PtclSysOption_RadialGlow::ReloadTexture};
};
