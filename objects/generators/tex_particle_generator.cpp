/*
 * Stores and restores a textured particle generator, fetches its textures and effect from the
 * current document, and draws its sprite layers. BindRenderObject fills the texture list, the
 * frame cursors and the effect that SlotTexture and every draw method read. CreateTarget must run
 * before the target paths can draw anything. Those paths render one or more layers into the
 * ping-pong target between BeginTarget/PushViewState and EndTarget/PopViewState, then draw a
 * full-screen image quad through the effect. Because the effect may be shared, every path sets its
 * own technique and textures before drawing.
 */
#include "objects/generators/tex_particle_generator.h"

#include "core/params/param_archive.h"
#include "objects/generators/particles_obj.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/device.h"
#include "player/render/image_quad.h"
#include "player/textures/ping_pong_target.h"
#include "player/textures/texture_helpers.h"

namespace {

// Clears only the colour of the current render target, and does nothing without a device.
void ClearTarget(D3DCOLOR colour) {
  if (IDirect3DDevice9* device = CurrentDevice()) device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
}

// Each sprite is drawn as two triangles, so a layer of 5 sprites draws 10 primitives; an empty
// layer draws nothing.
void DrawLayer(DS_ABRender& renderer, const SpriteLayer& layer, ID3DXEffect* effect) {
  if (layer.count > 0) renderer.DrawIndexedPCTRange(layer.mesh, effect, 0, 2 * layer.count);
}

}  // namespace

bool DS_TexParticleGenerator::Save(DS_IOF_Archive& archive) {
  // The document being saved files the images' and the effect's bytes with the project.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) {
    for (const DS_ImageFileLink& image : images) document->StoreImageLink(image);
    document->StoreFileLink(effectLink);
  }
  // The write order must match Load: images, effect key, the two colours, blend mode, vertical
  // flip, mirror, texture source, then the parent block.
  archive.WriteBlockHead(L"DS_TexParticleGenerator", kVersion);
  WriteImageLinks(archive, images);
  WriteFileLinkKey(archive, effectLink.Value());
  colourA.Save(archive);
  colourB.Save(archive);
  archive->WriteInt(blendMode.Value());
  archive->WriteInt(flipVertical.Value());
  archive->WriteInt(mirrorHorizontal.Value());
  archive->WriteInt(textureSource);
  return DS_ParticleGenerator::Save(archive);
}

void DS_TexParticleGenerator::Load(DS_IOF_Archive& archive, int version) {
  ReadImageLinks(archive, images);
  ReadFileLink(archive, effectLink);
  colourA.Load(archive);
  colourB.Load(archive);
  LoadParam(archive, blendMode);
  // Version 1 blocks lack the flips and versions below 3 lack the texture source; the missing
  // fields keep their current values.
  if (version >= 2) {
    LoadParam(archive, flipVertical);
    LoadParam(archive, mirrorHorizontal);
  }
  if (version >= 3) archive->ReadInt(textureSource);
  DS_ParticleGenerator::Load(archive, archive.ReadParentVersion());
}

PreviewImage& DS_TexParticleGenerator::GetPreviewImage(PreviewImage& record, bool) {
  // The record points into `images`, so it is only valid while that vector is unchanged.
  record.image = images.empty() ? nullptr : &images.front();
  record.mode = static_cast<uint32_t>(textureSource);
  record.extra = 0;
  record.frameWidth = 1.0f;
  return record;
}

void DS_TexParticleGenerator::BindRenderObject(DS_ParticlesObj& object) {
  boundObject = &object;
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  // Without a current document, the textures, frames and effect keep what they held before; only
  // boundObject is updated.
  if (!document) return;
  textures =
      textureSource != 0 ? document->LoadModuleTextureList(images) : document->GetImageTextureList(images);
  // Every slot gets a fresh cursor, one per texture, so the frame lists line up with `textures`
  // for SlotTexture.
  frames.assign(textures.size(), FrameCursor());
  ComRef<ID3DXEffect> found = document->GetEffect(effectLink);
  if (found.Get() != effect.Get()) effect = found;
}

bool DS_TexParticleGenerator::UsesBlendTexture() const {
  // Only these two modes pass the renderer's target texture to ComposeTarget as "Texture1".
  return blendMode.Value() == 1 || blendMode.Value() == 2;
}

IDirect3DTexture9* DS_TexParticleGenerator::SlotTexture(size_t slot) const {
  // Both vectors are checked. With two loaded images, for example, slot 2 or a frame index past
  // its list returns null.
  if (slot >= textures.size() || slot >= frames.size()) return nullptr;
  const auto& list = textures[slot].textures;
  const uint32_t frame = frames[slot].index;
  return frame < list.size() ? list[frame].Get() : nullptr;
}

void DS_TexParticleGenerator::DrawStraight(DS_ABRender& renderer, DS_ParticlesObj& object) {
  // An object with no layers, or an empty layer 0, sets no texture and draws nothing.
  if (object.LayerCount() == 0 || object.Layer(0).count == 0) return;
  IDirect3DTexture9* texture = SlotTexture(0);
  if (IDirect3DDevice9* device = CurrentDevice()) device->SetTexture(0, texture);
  // The document shares the effect between generators: the technique and the texture
  // another one left would draw its picture here.
  if (ID3DXEffect* fx = effect.Get()) {
    fx->SetTechnique("CommonVretexColor");
    fx->SetTexture("Texture1", texture);
  }
  DrawLayer(renderer, object.Layer(0), effect.Get());
}

void DS_TexParticleGenerator::CreateTarget() {
  // Only the effect draws through the target: without one, none is made.
  if (!effect) return;
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  target.Make(desc.Width, desc.Height);
}

void DS_TexParticleGenerator::DrawMaskedLayer(DS_ABRender& renderer, DS_ParticlesObj& object,
                                              IDirect3DTexture9* texture) {
  if (object.LayerCount() == 0) return;
  const SpriteLayer& layer = object.Layer(0);
  ID3DXEffect* fx = effect.Get();
  PingPongTarget* pair = Target();
  // Without an effect the layer is drawn unmasked, straight onto the slide with `texture` on stage
  // 0.
  if (!fx) {
    if (IDirect3DDevice9* device = CurrentDevice()) device->SetTexture(0, texture);
    DrawLayer(renderer, layer, nullptr);
    return;
  }
  // With an effect but no sprites, no target or no target texture, nothing is drawn at all; there
  // is no straight fallback.
  if (layer.count == 0 || !pair || !pair->Texture(0)) return;
  fx->SetTechnique("BlendMask");
  pair->BeginTarget(pair->Texture(0));
  renderer.PushViewState(pair->Width(), pair->Height(), 3);
  // The mask starts fully transparent, so only the layer's own pixels reach the target.
  ClearTarget(0x00000000);
  fx->SetTexture("Texture1", texture);
  DrawLayer(renderer, layer, fx);
  pair->EndTarget();
  renderer.PopViewState();
  ComposeTarget(renderer);
}

void DS_TexParticleGenerator::DrawJoinedLayers(size_t lastLayer, DS_ABRender& renderer,
                                               DS_ParticlesObj& object) {
  ID3DXEffect* fx = effect.Get();
  PingPongTarget* pair = Target();
  // Nothing is drawn unless the effect, the target and its first texture all exist.
  if (!fx || !pair || !pair->Texture(0)) return;
  fx->SetTechnique("JoinMask");
  pair->BeginTarget(pair->Texture(0));
  renderer.PushViewState(pair->Width(), pair->Height(), 3);
  ClearTarget(0x00FFFFFF);
  // The loop stops at whichever bound comes first. For example, lastLayer 5 on an object with 3
  // layers draws layers 0, 1 and 2.
  for (size_t i = 0; i <= lastLayer && i < object.LayerCount(); ++i) {
    fx->SetTexture("Texture1", SlotTexture(i));
    DrawLayer(renderer, object.Layer(i), fx);
  }
  pair->EndTarget();
  renderer.PopViewState();
}

void DS_TexParticleGenerator::ComposeTarget(DS_ABRender& renderer) {
  ID3DXEffect* fx = effect.Get();
  PingPongTarget* pair = Target();
  if (!fx || !pair) return;
  IDirect3DTexture9* layers = pair->Texture(0);
  // Modes 1 and 2 blend with the picture beneath, which is the renderer's target texture. Modes 0
  // and 3 read only the layers. Any other value leaves the previous technique and textures in
  // place.
  switch (blendMode.Value()) {
    case 0:
      fx->SetTechnique("CommonTex");
      fx->SetTexture("Texture1", layers);
      break;
    case 1:
    case 2:
      fx->SetTechnique(blendMode.Value() == 1 ? "Blend_ScreenTex" : "Blend_ColorDodgeTex");
      fx->SetTexture("Texture1", renderer.GetTargetTexture());
      fx->SetTexture("Texture2", layers);
      break;
    case 3:
      fx->SetTechnique("Blend_SumTex");
      fx->SetTexture("Texture1", layers);
      break;
    default:
      break;
  }
  // The full-screen quad is drawn whatever the mode is.
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), fx);
}

void DS_TexParticleGenerator::DrawTwoTargets(DS_ABRender& renderer, DS_ParticlesObj& object,
                                             std::initializer_list<size_t> intoCurrent,
                                             std::initializer_list<size_t> intoOther, bool layerSlots) {
  ID3DXEffect* fx = effect.Get();
  PingPongTarget* pair = Target();
  if (!fx || !pair || !pair->Current()) return;
  const auto draw = [&](std::initializer_list<size_t> layers) {
    for (size_t layer : layers) {
      if (layer >= object.LayerCount()) continue;
      if (layerSlots) fx->SetTexture("Texture1", SlotTexture(layer));
      DrawLayer(renderer, object.Layer(layer), fx);
    }
  };
  fx->SetTechnique("BlendMask_Max");
  // Without layerSlots, slot 0's texture is set once and serves every layer drawn below.
  if (!layerSlots) fx->SetTexture("Texture1", SlotTexture(0));
  pair->BeginTarget(pair->Current());
  renderer.PushViewState(pair->Width(), pair->Height(), 3);
  ClearTarget(0x00000000);
  draw(intoCurrent);
  // The other half of the pair: index 0 gives j 1, and index 1 gives j 0.
  const int j = (pair->Index() + 1) % 2;
  pair->Select(j);
  ClearTarget(0x00000000);
  draw(intoOther);
  pair->EndTarget();
  renderer.PopViewState();
  fx->SetTechnique("Main");
  fx->SetTexture("Texture1", renderer.GetTargetTexture());
  fx->SetTexture("Texture2", pair->Current());
  // For example, starting from index 0, j is 1. The final pass takes Current() as "Texture2" and
  // texture 0, which holds the `intoCurrent` layers, as "Texture3".
  fx->SetTexture("Texture3", pair->Texture((j + 1) % 2));
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), fx);
}
