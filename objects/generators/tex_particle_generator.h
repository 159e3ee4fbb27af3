#pragma once
#include <d3dx9.h>

#include <initializer_list>
#include <vector>

#include "core/links/file_link.h"
#include "core/links/image_file_link.h"
#include "core/params/colour_params.h"
#include "objects/generators/particle_generator.h"
#include "player/document/document_target.h"
#include "player/render/com_ref.h"
#include "player/textures/frame_cursor.h"
#include "player/textures/loaded_image.h"

class PingPongTarget;

// The generator with pictures: one image per sprite layer, the effect, two colours, the
// blend mode, the flips and the off-screen target (a ping-pong pair the document keeps
// under this generator's own GUID while the generator lives; a copy has a GUID of its own).
//
// Drawing takes one of two paths. The masked path draws a layer into the target and
// composes the target onto the slide by the blend mode; without an effect it draws the
// layer straight onto the slide. The joined and the two-target paths need the effect and
// draw nothing without it, nor without target textures.
class DS_TexParticleGenerator : public DS_ParticleGenerator {
 public:
  static constexpr int kVersion = 3;

  DS_TexParticleGenerator() = default;
  DS_TexParticleGenerator(const DS_TexParticleGenerator&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // Images, effect, colours, blend mode; from version 2 the flips, from version 3 the
  // texture source; then the parent block.
  void Load(DS_IOF_Archive& archive, int version);
  // The first image (none without images), the texture source, 0 and 1.
  PreviewImage& GetPreviewImage(PreviewImage& record, bool play) override;
  // Remembers the object, takes the textures of every image and the effect.
  void BindRenderObject(DS_ParticlesObj& object) override;
  // Blend modes 1 and 2 read the picture beneath.
  bool UsesBlendTexture() const override;

  // Layer 0 straight onto the slide with slot 0's texture on stage 0; through the effect,
  // "CommonVretexColor" with that texture as "Texture1" (its frame by the vertex colours).
  void DrawStraight(DS_ABRender& renderer, DS_ParticlesObj& object);
  // The document's target of this generator, made again at the back buffer's size when
  // there is an effect to draw through it.
  void CreateTarget();
  // Layer 0 masked with `texture` into the target, then composed; straight onto the slide
  // without an effect.
  void DrawMaskedLayer(DS_ABRender& renderer, DS_ParticlesObj& object, IDirect3DTexture9* texture);
  // Layers 0 .. last into the target cleared to transparent white, each with its slot's
  // texture. The caller composes.
  void DrawJoinedLayers(size_t lastLayer, DS_ABRender& renderer, DS_ParticlesObj& object);
  // The target onto the slide by the blend mode: 0 "CommonTex", 1 "Blend_ScreenTex",
  // 2 "Blend_ColorDodgeTex", 3 "Blend_SumTex"; others keep the technique and textures.
  void ComposeTarget(DS_ABRender& renderer);
  // The layers `intoCurrent` into the target's current texture and `intoOther` into the
  // other ("BlendMask_Max"), both then composed over the picture beneath ("Main"). Each
  // layer draws with its own slot's texture, or all with slot 0's unless `layerSlots`.
  void DrawTwoTargets(DS_ABRender& renderer, DS_ParticlesObj& object,
                      std::initializer_list<size_t> intoCurrent, std::initializer_list<size_t> intoOther,
                      bool layerSlots);

  // The current frame's texture of a slot; null when the slot or its frame does not exist.
  IDirect3DTexture9* SlotTexture(size_t slot) const;
  ID3DXEffect* Effect() const { return effect.Get(); }
  PingPongTarget* Target() const { return target.Get(); }

  std::vector<DS_ImageFileLink> images;
  DS_HLSLEffectFile effectLink;
  SmartCOLORREF colourA;
  SmartCOLORREF colourB;
  MediaParamT<int> blendMode;
  MediaParamT<int> flipVertical;
  MediaParamT<int> mirrorHorizontal;
  // 0: images stored in the project; otherwise module resources.
  int textureSource = 0;
  // One per image, and the frame each shows.
  std::vector<LoadedImage> textures;
  std::vector<FrameCursor> frames;
  ComRef<ID3DXEffect> effect;
  // A ping-pong pair the document keeps under this generator's own key while it lives.
  DocumentTarget target;
  DS_ParticlesObj* boundObject = nullptr;  // not owned
};
