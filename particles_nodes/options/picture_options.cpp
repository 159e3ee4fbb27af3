/*
 * Runs the picture node's shadow, outer glow and radial glow options and reads and writes their
 * stored forms. The shadow and the glow share a blur surface. The shadow captures the mesh moved
 * by its offset, while the glow blurs what the node captured. Both then blur, set the glow
 * parameters and draw a screen quad with a technique of the blur effect. The radial glow builds
 * one textured quad per particle into a mesh and draws it with its own effect. Restore has to run
 * first: until it does, the effects are empty and the draws stop early. Each Load reads fields in
 * the order its Save writes them.
 */
#include "particles_nodes/options/picture_options.h"

#include <algorithm>
#include <cmath>

#include "core/links/file_link.h"
#include "core/params/param_archive.h"
#include "particles_nodes/nodes/picture_quads.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"

namespace {

// Looks up a module effect by id through the current document's resource manager. With no document
// the reference stays empty, which BlurAndSetGlow and the radial glow's Draw treat as nothing to
// draw.
ComRef<ID3DXEffect> ModuleEffect(int32_t id) {
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  return document ? document->GetEffect(DS_HLSLEffectFile(id, L"assetpak.dll")) : ComRef<ID3DXEffect>();
}

void ReadName(DS_IOF_Archive& archive, qxi_string& name) { archive->ReadWString(name); }

}  // namespace

// A parameter without a source still writes a block: an empty named-file link wrapped as a texture
// resource, so the reader always finds a source class to rebuild.
void SaveTextureSourceBlock(DS_IOF_Archive& archive, const QXI_AlerterTextureSRC& texture) {
  if (texture.Value()) {
    texture.Value()->Save(archive);
    return;
  }
  QXI_ResIDTex none{DS_NamedFileLinkData()};
  none.Save(archive);
}

// ---- blur

void QXI_PtclSysOption_Blur::Restore() {
  // The targets are made first, at the current screen size, and then the effect is handed to the
  // blur, so both are ready for the next capture.
  blur.OnScreenSizeChanged();
  effect = ModuleEffect(202);
  blur.SetEffect(effect.Get());
}

bool QXI_PtclSysOption_Blur::BeginCapture(DS_ABRender& renderer) {
  // A missing first target means the surface was made before a screen size existed; making the
  // targets here lets the capture go ahead.
  if (!blur.TextureA()) blur.OnScreenSizeChanged();
  return blur.BeginCapture(renderer);
}

bool QXI_PtclSysOption_Blur::BlurAndSetGlow(DS_ABRender& renderer, int rounds, unsigned long colourRef,
                                            float brightness) {
  // Rounds are clamped to 0..32, so a stored 1000000 runs 32 rounds and -5 runs none. The blur
  // runs even when the effect is missing; only the glow setup is skipped.
  blur.Blur(renderer, std::clamp(rounds, 0, kMaxBlurRounds));
  if (!effect) return false;
  SetGlowParameters(effect.Get(), "GlowTexture", blur.TextureA(), colourRef, brightness);
  return true;
}

// ---- shadow

QXI_PtclSysOption_Shadow::QXI_PtclSysOption_Shadow() : QXI_PtclSysOption_Blur(L"Shadow") {
  distance.base.Set(10);
  blur.reduction.Set(50);
}

D3DXVECTOR3 QXI_PtclSysOption_Shadow::Offset() const {
  // The distance is the spread's scaled value times ValueAt(0, 1). A NaN or infinite product gives
  // a zero offset, so the shadow sits directly under the mesh.
  const float d = distance.spread.ScaledValue() * distance.ValueAt(0.0f, 1.0f);
  const D3DXVECTOR4& unit = angle.UnitX();
  return D3DXVECTOR3(unit.x, unit.y, unit.z) * (std::isfinite(d) ? d : 0.0f);
}

void QXI_PtclSysOption_Shadow::Draw(DS_ABRender& renderer, MeshBufferTex2& mesh, ID3DXEffect* meshEffect) {
  // A disabled shadow or a failed capture draws nothing, not even the moved mesh.
  if (!IsEnabled() || !BeginCapture(renderer)) return;
  const D3DXVECTOR3 offset = Offset();
  D3DXMATRIX move;
  D3DXMatrixTranslation(&move, offset.x, offset.y, offset.z);
  // The world matrix is saved and restored around the draw, so the mesh keeps its own transform.
  // The translation is multiplied after it, which moves the mesh by the offset in world space.
  const D3DXMATRIX saved = mesh.world;
  D3DXMatrixMultiply(&mesh.world, &saved, &move);
  mesh.Draw(meshEffect, "BlendNormal_AlphaPM");
  mesh.world = saved;
  // Without an effect the moved mesh stays captured, but no shadow quad is drawn.
  if (!BlurAndSetGlow(renderer, blurRounds.Value(), colour.Value(), brightness.ScaledValue())) return;
  effect->SetTechnique("DrawGlowNormal");
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
}

void QXI_PtclSysOption_Shadow::Load(DS_IOF_Archive& archive) {
  archive->ReadInt(blockVersion);
  int baseVersion = 0;
  archive->ReadInt(baseVersion);
  archive->ReadInt(enabled.Value());
  ReadName(archive, name);
  LoadParam(archive, blur.reduction);
  ReadParamValue(archive, colour.Value());
  archive->ReadInt(blurRounds.Value());
  LoadParam(archive, brightness);
  ReadGraphSpreadParam(archive, distance);
  LoadParam(archive, angle);
}

void QXI_PtclSysOption_Shadow::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(blockVersion);
  archive->WriteInt(1);
  archive->WriteInt(enabled.Value());
  archive->WriteWString(name);
  archive->WriteInt(blur.reduction.Value());
  archive->WriteInt(static_cast<int>(colour.Value()));
  archive->WriteInt(blurRounds.Value());
  SaveParam(archive, brightness);
  distance.Save(archive);
  SaveParam(archive, angle);
}

// ---- outer glow

QXI_PtclSysOption_Glow::QXI_PtclSysOption_Glow() : QXI_PtclSysOption_Blur(L"Outer Glow") {
  blur.reduction.Set(50);
}

// Only a composite fed with the background takes blend modes 1 to 3. Any other mode, or no
// background, falls back to the normal technique.
const char* QXI_PtclSysOption_Glow::Technique(bool background) const {
  if (background) {
    switch (blendMode.Value()) {
      case 1:
        return "DrawGlowScreen";
      case 2:
        return "DrawGlowColorDodge";
      case 3:
        return "DrawGlowLinearDodge";
      default:
        break;
    }
  }
  return "DrawGlowNormal";
}

void QXI_PtclSysOption_Glow::Compose(DS_ABRender& renderer) {
  if (!BlurAndSetGlow(renderer, blurRounds.Value(), colour.Value(), brightness.ScaledValue())) return;
  // Only the modes that compose with the scene read it.
  const int mode = blendMode.Value();
  // Background blending needs all three conditions: a mode of 1 to 3, a renderer that offers a
  // background, and a target texture to sample. For example, mode 3 without a target texture draws
  // as normal.
  const bool background =
      mode >= 1 && mode <= 3 && renderer.ProvidesBackground() && renderer.GetTargetTexture() != nullptr;
  if (background) effect->SetTexture("Background", renderer.GetTargetTexture());
  effect->SetTechnique(Technique(background));
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), effect.Get());
}

// Unlike the shadow, the glow stores its own version before enabled and name, and the block
// version after them. Save writes the same order.
void QXI_PtclSysOption_Glow::Load(DS_IOF_Archive& archive) {
  archive->ReadInt(ownVersion);
  archive->ReadInt(enabled.Value());
  ReadName(archive, name);
  archive->ReadInt(blockVersion);
  archive->ReadInt(blendMode.Value());
  archive->ReadInt(blurRounds.Value());
  ReadParamValue(archive, colour.Value());
  LoadParam(archive, brightness);
  LoadParam(archive, blur.reduction);
}

void QXI_PtclSysOption_Glow::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(ownVersion);
  archive->WriteInt(enabled.Value());
  archive->WriteWString(name);
  archive->WriteInt(blockVersion);
  archive->WriteInt(blendMode.Value());
  archive->WriteInt(blurRounds.Value());
  archive->WriteInt(static_cast<int>(colour.Value()));
  SaveParam(archive, brightness);
  archive->WriteInt(blur.reduction.Value());
}

// ---- radial glow

QXI_PtclSysOption_RadialGlow::QXI_PtclSysOption_RadialGlow() : QXI_PtclSys_Option(L"Radial Glow") {
  // CreateByName gives no source when the class is not registered; the texture then keeps whatever
  // value it started with. The control ties changes of the texture to ReloadTexture.
  std::unique_ptr<QXI_TextureSRC> circle = QXI_TextureSRC::CreateByName(L"QXI_SoftCircleTex");
  if (circle) texture.Value() = DS_SafePtr<QXI_TextureSRC>(circle.release());
  textureControl_.Attach(&texture, this);
}

void QXI_PtclSysOption_RadialGlow::ReloadTexture() {
  if (!texture.Value()) return;
  // Premultiplying matches the BlendNormal_AlphaPM blend that Draw uses unless the blend mode is
  // 1.
  texture.LoadTextures(4);
  texture.PremultiplyAlpha();
}

void QXI_PtclSysOption_RadialGlow::Restore() {
  effect = ModuleEffect(185);
  ReloadTexture();
}

void QXI_PtclSysOption_RadialGlow::BuildVertices(MeshBufferTex2& mesh, const ParticleList& particles,
                                                 float nodeSize) const {
  // One quad batch per particle, at two triangles each: 10 particles ask for 10 batches and 20
  // primitives. If fewer batches are granted, the count drops to 0 and no vertices are written, so
  // a partial glow is never drawn.
  const UINT n = mesh.AllocateQuadBatches(static_cast<UINT>(particles.size()));
  mesh.SetIndexedPrimitiveCount(2 * n);
  if (n < particles.size()) {
    mesh.SetIndexedPrimitiveCount(0);
    return;
  }
  mesh.WriteVertexData([&](DX_V::PCT2* out) {
    WriteRadialGlowQuads(out, particles, size.ScaledValue() * nodeSize, colour.Value(), colour.Alpha());
  });
}

void QXI_PtclSysOption_RadialGlow::Draw(const MeshBufferTex2& mesh) const {
  ID3DXEffect* e = effect.Get();
  if (!e) return;
  // With no texture set, Texture0 is set to null rather than left as it was from an earlier draw.
  const TextureSet* set = texture.FindTextureSet(0);
  e->SetTexture("Texture0", set ? set->CurrentTexture() : nullptr);
  mesh.Draw(e, blendMode.Value() == 1 ? "BlendSum" : "BlendNormal_AlphaPM");
}

void QXI_PtclSysOption_RadialGlow::Load(DS_IOF_Archive& archive) {
  archive->ReadInt(blockVersion);
  archive->ReadInt(enabled.Value());
  ReadName(archive, name);
  archive->ReadInt(ownVersion);
  LoadParam(archive, size);
  archive->ReadInt(blendMode.Value());
  colour.Load(archive);
  // The source is rebuilt from the class name at the head of its block, which
  // SaveTextureSourceBlock writes even for an empty parameter.
  std::unique_ptr<QXI_TextureSRC> source = QXI_TextureSRC::ReadByClassName(archive);
  texture.Set(DS_SafePtr<QXI_TextureSRC>(source.release()));
}

void QXI_PtclSysOption_RadialGlow::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(blockVersion);
  archive->WriteInt(enabled.Value());
  archive->WriteWString(name);
  archive->WriteInt(ownVersion);
  SaveParam(archive, size);
  archive->WriteInt(blendMode.Value());
  colour.Save(archive);
  SaveTextureSourceBlock(archive, texture);
}
