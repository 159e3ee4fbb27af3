/*
 * Implements the base leaf node: a geometry emits particles that are drawn as textured quads into
 * a single mesh record. Update advances the texture and the particles, and BuildVertices fills the
 * record using the quad style built from the node's params. Draw first lays an optional glow,
 * rendered from the same records, and then draws the quads with a blend technique. TakeRecord and
 * TakeRecords move a shared cursor through the mesh's records in node order. Save and Load keep a
 * version-5 block whose field order must match between them.
 */
#include "particles_classic/tree/tree_leaf.h"

#include <algorithm>
#include <cstdlib>

#include "core/params/param_archive.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_nodes/options/picture_options.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"
#include "player/render/scene_context.h"

namespace {

// A count of 0 is treated as one cell, so QuadStyle never divides by zero.
float GridCount(uint32_t count) { return count == 0 ? 1.0f : static_cast<float>(count); }

}  // namespace

QXI_PSTree_Leaf::QXI_PSTree_Leaf() {
  stretch.base.SetScale(0.01f);
  stretch.base.Set(100);
}

// ---- particles

void QXI_PSTree_Leaf::TakeParticle(DS_SafePtr<PtclSysParticle> particle) {
  burst_.clear();
  // The geometry turns the one particle into burst_. Each new particle then gets a colour
  // transform with a random sample.
  geometry->EmitFrom(std::move(particle), burst_);
  for (const auto& born : burst_)
    AttachTransform<PtclTr_Color>(*born, &colours, static_cast<float>(std::rand()) / 32767.0f);
  burst_.clear();
}

int QXI_PSTree_Leaf::Update(float dt, const ParticleList&) {
  texture.Advance(dt);
  geometry->UpdateParticles(dt);
  // A plain leaf always takes one record.
  return 1;
}

void QXI_PSTree_Leaf::Attach() {
  textureControl_.Attach(&texture, this);
  LoadResources();
  if (const SceneContext* context = SceneContext::Current()) {
    screenWidth = static_cast<int>(context->ImageWidth());
    screenHeight = static_cast<int>(context->ImageHeight());
    // Targets only for a glow: a surface makes them at its first glow otherwise.
    if (screenWidth != 0 && screenHeight != 0 && glowMode.Value() > 0) glowSurface.OnScreenSizeChanged();
  }
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) {
    // This effect both draws the quads and blurs the glow.
    effect = document->GetEffect(effectFile);
    glowSurface.SetEffect(effect.Get());
  }
}

void QXI_PSTree_Leaf::LoadResources() {
  texture.LoadTextures(1);
  const QXI_TextureSRC* source = texture.Value().Get();
  if (source)
    geometry->SetAtlasGrid(static_cast<int>(source->AtlasColumns()), static_cast<int>(source->AtlasRows()));
}

// ---- vertices

LeafQuadStyle QXI_PSTree_Leaf::QuadStyle() const {
  LeafQuadStyle style;
  const TextureSet* set = texture.FindTextureSet(0);
  const QXI_TextureSRC* source = texture.Value().Get();
  const float columns = GridCount(source ? source->AtlasColumns() : 1);
  const float rows = GridCount(source ? source->AtlasRows() : 1);
  style.width = static_cast<float>(size.Value());
  // Column count times the texture's aspect, divided by the row count. For example, 4 columns, 2
  // rows and aspect 1 give 2, a quad twice as tall as it is wide.
  style.aspect = columns * (set ? set->aspect : 1.0f) / rows;
  style.pivotX = pivotX.ScaledValue();
  style.pivotY = pivotY.ScaledValue();
  style.direction = stretchDirection.Rotation();
  style.stretch = &stretch;
  style.alpha = colours.transparency.ScaledValue();
  style.uScale = set ? set->uScale : 1.0f;
  style.vScale = set ? set->vScale : 1.0f;
  style.flipU = flipU.Value() != 0;
  style.flipV = flipV.Value() != 0;
  return style;
}

DS_IndexedMesh<DX_V::PCT>* QXI_PSTree_Leaf::TakeRecord(QXI_PtclSys_Mesh& mesh, int& cursor) {
  // The cursor advances even when the record is out of range, so the nodes after this one keep
  // their own records.
  const int k = cursor++;
  return k >= 0 && static_cast<size_t>(k) < mesh.records.size() ? &mesh.records[k] : nullptr;
}

std::pair<DS_IndexedMesh<DX_V::PCT>*, DS_IndexedMesh<DX_V::PCT>*> QXI_PSTree_Leaf::TakeRecords(
    QXI_PtclSys_Mesh& mesh, int& cursor) const {
  const int first = cursor;
  // Always moves the cursor by recordsTaken. The range returned is clipped to the mesh's records
  // and is empty when the first one is out of range.
  cursor += recordsTaken;
  const size_t size = mesh.records.size();
  if (first < 0 || static_cast<size_t>(first) >= size) return {nullptr, nullptr};
  const size_t last = std::min(size, static_cast<size_t>(first) + static_cast<size_t>(recordsTaken));
  return {mesh.records.data() + first, mesh.records.data() + last};
}

void QXI_PSTree_Leaf::BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) {
  DS_IndexedMesh<DX_V::PCT>* record = TakeRecord(mesh, cursor);
  if (!record) return;
  const ParticleList& particles = geometry->Particles;
  const LeafQuadStyle style = QuadStyle();
  // One quad per particle in the geometry's list. FillRecord passes the quad count to
  // WriteLeafQuads.
  FillRecord(*record, particles.size(),
             [&](DX_V::PCT* out, size_t quads) { WriteLeafQuads(out, particles, quads, style); });
}

// ---- drawing

const char* QXI_PSTree_Leaf::Technique() const {
  static const char* const kTechniques[4] = {"BlendNormal", "BlendNormal_AlphaPM", "BlendSum", "BlendSum"};
  const QXI_TextureSRC* source = texture.Value().Get();
  const int premultiplied = source && source->premultiplied ? 1 : 0;
  // The index is 2 for additive blending plus 1 for premultiplied textures. For example, blend 0
  // with a premultiplied source gives "BlendNormal_AlphaPM". Both additive entries use "BlendSum".
  return kTechniques[(blend.Value() != 0 ? 2 : 0) + premultiplied];
}

void QXI_PSTree_Leaf::Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* e, DS_ABRender& renderer,
                           int& pass) {
  // Pass control is handed to the renderer when other nodes use the background.
  if (CountBackgroundUsers() != 0) renderer.PassControl(pass, false);
  const auto [first, last] = TakeRecords(mesh, cursor);
  if (first == last || !e) return;
  // The glow is composed before the quads are drawn, so the quads sit on top of it.
  if (glowMode.Value() > 0) Glow(first, last, e, renderer);
  const TextureSet* set = texture.FindTextureSet(0);
  e->SetTexture("Texture0", set ? set->CurrentTexture() : nullptr);
  for (auto* record = first; record != last; ++record) record->Draw(e, Technique());
}

void QXI_PSTree_Leaf::Glow(DS_IndexedMesh<DX_V::PCT>* first, DS_IndexedMesh<DX_V::PCT>* last, ID3DXEffect* e,
                           DS_ABRender& renderer) {
  // The leaf's own effect blurs; without it there is no glow.
  if (!glowSurface.Effect()) return;
  // The targets are made on the first glow when Attach did not make them.
  if (!glowSurface.TextureA()) glowSurface.OnScreenSizeChanged();
  const TextureSet* set = texture.FindTextureSet(0);
  e->SetTexture("Texture0", set ? set->CurrentTexture() : nullptr);
  // The records are drawn into the capture target and then blurred for the clamped number of
  // rounds.
  if (!glowSurface.BeginCapture(renderer)) return;
  for (auto* record = first; record != last; ++record) record->Draw(e, Technique());
  glowSurface.Blur(renderer, std::clamp(blurRounds.Value(), 0, kMaxBlurRounds));

  SetGlowParameters(e, "Texture0", glowSurface.TextureA(), glowColour.Value(), glowBrightness.ScaledValue());
  // A mode above 1 blends the glow with the renderer's background, but only when the renderer
  // provides one.
  IDirect3DTexture9* background =
      glowMode.Value() > 1 && renderer.ProvidesBackground() ? renderer.GetTargetTexture() : nullptr;
  if (background) e->SetTexture("Background", background);
  e->SetTechnique(background ? "DrawGlowScreen" : "DrawGlowNormal");
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), e);
}

// ---- archive

void QXI_PSTree_Leaf::SaveLeafFields(DS_IOF_Archive& archive) {
  // Registers the effect link with the document before its key is written.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    document->StoreFileLink(effectFile);
  WriteFileLinkKey(archive, effectFile.Value());
  SaveTextureSourceBlock(archive, texture);
  archive->WriteUInt(texture.frameSpeed.Value());
  archive->WriteInt(texture.reverse.Value());
  archive->WriteInt(flipV.Value());
  archive->WriteInt(flipU.Value());
  archive->WriteUInt(size.Value());
  colours.Save(archive);
  archive->WriteInt(blend.Value());
  archive->WriteInt(glowMode.Value());
  archive->WriteUInt(static_cast<unsigned int>(glowSurface.reduction.Value()));
  archive->WriteUInt(static_cast<unsigned int>(glowColour.Value()));
  archive->WriteUInt(glowBrightness.Value());
  archive->WriteInt(blurRounds.Value());
  stretch.Save(archive);
  archive->WriteUInt(stretchDirection.Value());
  archive->WriteUInt(pivotX.Value());
  archive->WriteUInt(pivotY.Value());
}

bool QXI_PSTree_Leaf::Save(DS_IOF_Archive& archive) {
  // Version 5 is the layout that Load reads in full.
  archive.WriteBlockHead(L"QXI_PSTree_Leaf", 5);
  SaveLeafFields(archive);
  return QXI_PSTree_Node::Save(archive);
}

void QXI_PSTree_Leaf::Load(DS_IOF_Archive& archive, int version) {
  ReadFileLink(archive, effectFile);
  // Version 1 stored the texture as a named file link followed by its speed and reverse flag.
  if (version >= 2) {
    texture.Load(archive);
  } else {
    DS_NamedFileLinkData old;
    ReadNamedFileLinkData(archive, old);
    texture.SetResIDTex(old);
    LoadParam(archive, texture.frameSpeed);
    archive->ReadInt(texture.reverse.Value());
  }
  archive->ReadInt(flipV.Value());
  archive->ReadInt(flipU.Value());
  archive->ReadUInt(size.Value());
  colours.Load(archive);
  archive->ReadInt(blend.Value());
  archive->ReadInt(glowMode.Value());
  archive->ReadInt(glowSurface.reduction.Value());
  ReadParamValue(archive, glowColour.Value());
  LoadParam(archive, glowBrightness);
  archive->ReadInt(blurRounds.Value());
  // Stretch and direction exist from version 3, and version 4 changed how the stretch is stored.
  if (version >= 3) {
    if (version >= 4)
      ReadGraphSpreadParam(archive, stretch);
    else
      stretch.Load(archive);
    archive->ReadUInt(stretchDirection.Value());
    stretchDirection.Update();
  }
  if (version >= 5) {
    LoadParam(archive, pivotX);
    LoadParam(archive, pivotY);
  } else {
    // Archives older than version 5 have no pivots and get the value 50 for both.
    pivotX.Set(50);
    pivotY.Set(50);
  }
  QXI_PSTree_Node::Load(archive, archive.ReadParentVersion());
}
