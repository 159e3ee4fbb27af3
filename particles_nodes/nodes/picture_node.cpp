/*
 * Implements the picture nodes: a picture emitter that turns each particle of its physics into one
 * textured quad, a blank variant that stores only the emitter block, and an exploding variant
 * whose pieces come from the parent node's particles. Prepare loads the effect and textures and
 * settles the size and cell aspect. Update asks for one render record, or two with the radial
 * glow. BuildVertices fills those records in the order DrawRecords later reads them, and both move
 * the shared index forward. Bit 0 of frameFlags is set while the vertices are built and is read
 * when drawing, to choose the technique and the second texture. AttachTransforms sets each
 * newborn's atlas cell and birth matrix, which the quad writer reads later.
 */
#include "particles_nodes/nodes/picture_node.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/params/colour_records.h"
#include "core/params/param_archive.h"
#include "particles_nodes/physics/exploding_physics.h"
#include "particles_nodes/system/constructor.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/scene_context.h"

namespace {

// Atlas sides as a count: a stored 0 counts as 1.
float AtlasSide(uint32_t side) { return side == 0 ? 1.0f : static_cast<float>(side); }

}  // namespace

// The default physics is a constant point group holding one point.
QXI_PtclSysNode_Picture::QXI_PtclSysNode_Picture() {
  auto* group = new QXI_PtclSysPhys_ConstPntGroup();
  group->count.Set(1);
  physics = DS_SafePtr<QXI_PtclSysPhys_Points>(group);
}

// ---- resources and clock

void QXI_PtclSysNode_Picture::Prepare() {
  QXI_PtclSys_Node::Prepare();
  // Without a current document the effect stays an empty reference, and DrawRecords then draws
  // nothing for this node.
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  effect = document ? document->GetEffect(effectFile) : ComRef<ID3DXEffect>();
  RefreshTexture();
  glow.Restore();
  radialGlow.Restore();
  shadow.Restore();
}

void QXI_PtclSysNode_Picture::RefreshTexture() {
  const QXI_TextureSRC* source = textureSource.Value().Get();
  if (!source) return;
  textureSource.LoadTextures(4);
  textureSource.PremultiplyAlpha();
  // Only the first texture set feeds size and aspect. An image 512 wide in a 4-column atlas gives
  // a size of 128. The Y axis is columns × aspect ÷ rows, so 4 columns, 2 rows and aspect 0.5 give
  // 1.
  if (const TextureSet* set = textureSource.FindTextureSet(0)) {
    const float columns = AtlasSide(source->AtlasColumns());
    const float rows = AtlasSide(source->AtlasRows());
    // The size is filled only while it is 0, so a size the user set is kept.
    if (size.Value() == 0) size.Set(static_cast<unsigned int>(static_cast<float>(set->imageWidth) / columns));
    axisY.y = columns * set->aspect / rows;
  }
}

void QXI_PtclSysNode_Picture::Reset() {
  QXI_PtclSysNode_Emitter::Reset();
  // The clock and the sets restart together, so animated textures begin again along with the new
  // particles.
  textureSource.frameSpeed.clockTime = 0;
  for (TextureSet& set : textureSource.textureSets) set.Rewind();
}

int QXI_PtclSysNode_Picture::Update(float dt, const ParticleList& rootParticles) {
  textureSource.Advance(dt);
  // The texture clock advances and the particles are sorted before the emitter update. The count
  // added here (1, or 2 with the radial glow) must match the records that BuildVertices and Draw
  // consume.
  if (NeedsDepthSort()) physics->SortByDepth();
  return QXI_PtclSysNode_Emitter::Update(dt, rootParticles) + (radialGlow.IsEnabled() ? 2 : 1);
}

void QXI_PtclSysNode_Picture::AttachTransforms(const DS_SafePtr<PtclSysParticle>& held) {
  // The emitter's effects and motion go first. Each particle then gets its own copy of the spin.
  QXI_PtclSysNode_Emitter::AttachTransforms(held);
  PtclSysParticle& particle = *held;
  AttachTransform<PtclTr_InheritAge>(particle);
  particle.AddTransform(spin.MakeParticleCopy());
  const QXI_TextureSRC* source = textureSource.Value().Get();
  if (source && !textureSource.textureSets.empty()) {
    const uint32_t columns = source->AtlasColumns();
    const uint32_t rows = source->AtlasRows();
    // The product is taken in 64 bits so that large sides cannot wrap. A 1×1 atlas leaves the cell
    // as it is.
    if (static_cast<uint64_t>(columns) * rows > 1) {
      if (source->AtlasMode() == 0) {
        // Mode 0 animates the cell, with each side clamped to INT_MAX for the transform's int
        // arguments.
        const auto side = [](uint32_t n) { return static_cast<int>(std::min<uint32_t>(n, INT_MAX)); };
        AttachTransform<PtclTr_TexAtlasAnimation>(particle, side(columns), side(rows),
                                                  &textureSource.frameSpeed, &atlasLoop);
      } else if (source->AtlasMode() == 1) {
        // Mode 1 picks one fixed random cell: column in cells[4], row in cells[6], which
        // WritePictureQuads reads. With 4 columns the column is 0 to 3, and a side of 0 is treated
        // as 1. Other modes leave the cell unset.
        particle.cells[4] = static_cast<float>(static_cast<uint32_t>(rand()) % (columns ? columns : 1));
        particle.cells[6] = static_cast<float>(static_cast<uint32_t>(rand()) % (rows ? rows : 1));
      }
    }
  }
  particle.flags |= PtclSysParticle::kAttached;
  // Taken after every transform is attached. WritePictureQuads places background coordinates from
  // this matrix.
  particle.birthMatrix = particle.GetModelMatrix();
}

// ---- vertices

PictureQuadStyle QXI_PtclSysNode_Picture::QuadStyle(const TextureSet& set) const {
  PictureQuadStyle style;
  // The edges are full length here; the quad writer halves them.
  const float s = static_cast<float>(size.Value());
  style.edgeX = axisX * s;
  style.edgeY = axisY * s;
  const QXI_TextureSRC* source = textureSource.Value().Get();
  if (source && set.imageWidth > 0)
    style.anchor = source->Position().Value() * (s / static_cast<float>(set.imageWidth));
  style.colour = colour.Value();
  style.opacity = colour.Alpha();
  // One cell's span in texture space: a uScale of 1 over 4 columns gives 0.25.
  style.cellWidth = set.uScale / AtlasSide(source ? source->AtlasColumns() : 1);
  style.cellHeight = set.vScale / AtlasSide(source ? source->AtlasRows() : 1);
  style.flipU = flipU.Value() != 0;
  style.flipV = flipV.Value() != 0;
  if (const SceneContext* context = SceneContext::Current()) {
    // A zero screen side keeps the default of 1, so the background division never divides by zero.
    if (context->ImageWidth() > 0) style.screenWidth = context->ImageWidth();
    if (context->ImageHeight() > 0) style.screenHeight = context->ImageHeight();
  }
  return style;
}

void QXI_PtclSysNode_Picture::BuildVertices(QXI_PtclSys_Obj& obj, int& index) {
  // The base call builds the children's records before this node's own. The background bit is then
  // cleared so that only this frame's particles can set it.
  QXI_PtclSys_Node::BuildVertices(obj, index);
  frameFlags &= ~1u;
  if (index < 0 || static_cast<size_t>(index) >= obj.records.size()) return;
  MeshBufferTex2& record = obj.records[index++];
  const ParticleList& list = physics->particles;
  const TextureSet* set = textureSource.FindTextureSet(0);
  // A batch smaller than the particle list leaves the record with no primitives rather than
  // drawing part of the list.
  const UINT n = set ? record.AllocateQuadBatches(static_cast<UINT>(list.size())) : 0;
  if (!set || n < list.size()) {
    record.SetIndexedPrimitiveCount(0);
  } else {
    // Two triangles per quad.
    record.SetIndexedPrimitiveCount(2 * n);
    const PictureQuadStyle style = QuadStyle(*set);
    record.WriteVertexData([&](DX_V::PCT2* out) {
      if (WritePictureQuads(out, list, style)) frameFlags |= 1u;
    });
  }
  // The radial glow takes the record after the quads, and only when one is left.
  if (radialGlow.IsEnabled() && static_cast<size_t>(index) < obj.records.size())
    radialGlow.BuildVertices(obj.records[index++], list, static_cast<float>(size.Value()));
}

// ---- drawing

int QXI_PtclSysNode_Picture::CountPrepasses() const {
  // The extra prepass matches the PassControl call that DrawRecords makes for the glow.
  return QXI_PtclSys_Node::CountPrepasses() + (glow.TakesPass() ? 1 : 0);
}

const char* QXI_PtclSysNode_Picture::Technique() const {
  const bool sum = additive.Value() != 0;
  // The non-premultiplied techniques are used when a particle samples the background target.
  if (frameFlags & 1u) return sum ? "BlendSum" : "BlendNormal";
  return sum ? "BlendSum_PMTexture" : "BlendNormal_PMTexture";
}

void QXI_PtclSysNode_Picture::Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass) {
  QXI_PtclSys_Node::Draw(obj, index, renderer, pass);
  // After the children, this node draws its one quad record plus the radial record when the glow
  // is on.
  DrawRecords(obj, index, renderer, pass, 1, radialGlow.IsEnabled());
}

void QXI_PtclSysNode_Picture::DrawRecords(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass,
                                          size_t count, bool withRadial) {
  // The pass announced for the glow is taken whatever is drawn.
  if (glow.TakesPass()) renderer.PassControl(pass, false);
  // The index moves past this node's records before any early return, so later nodes still find
  // their own records when nothing is drawn here.
  const size_t own = static_cast<size_t>(index);
  index += static_cast<int>(count);
  // obj.records.size() stands for "no radial record".
  const size_t radial = withRadial ? static_cast<size_t>(index++) : obj.records.size();
  ID3DXEffect* e = effect.Get();
  const TextureSet* set = textureSource.FindTextureSet(0);
  if (!e || !set || count == 0 || own + count > obj.records.size()) return;
  MeshBufferTex2* records = &obj.records[own];
  e->SetTexture("Texture0", set->CurrentTexture());
  // Texture1 is the render target while a particle asked for the background; otherwise it is the
  // picture texture again.
  e->SetTexture("Texture1", (frameFlags & 1u) ? renderer.GetTargetTexture() : set->CurrentTexture());
  // Layering order: shadows first, then the glow capture drawn with the premultiplied-alpha
  // technique, then the quads, and the radial glow last.
  for (size_t i = 0; i < count; ++i) shadow.Draw(renderer, records[i], e);
  if (glow.IsEnabled() && glow.BeginCapture(renderer)) {
    for (size_t i = 0; i < count; ++i) records[i].Draw(e, "BlendNormal_AlphaPM");
    glow.Compose(renderer);
  }
  for (size_t i = 0; i < count; ++i) records[i].Draw(e, Technique());
  if (radial < obj.records.size()) radialGlow.Draw(obj.records[radial]);
}

// ---- archive

bool QXI_PtclSysNode_Picture::Save(DS_IOF_Archive& archive) {
  // Block version 10. Load reads this sequence back in its version-10 branch and discards the two
  // reserved ints.
  archive.WriteBlockHead(L"QXI_PtclSysNode_Picture", 10);
  // The effects go with the project being saved, as the links they are found by.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) {
    document->StoreFileLink(effectFile);
    // The glow and shadow options share one effect file, and the radial glow has its own. Each is
    // linked only while its option is on.
    if (glow.IsEnabled() || shadow.IsEnabled())
      document->StoreFileLink(DS_HLSLEffectFile(202, L"assetpak.dll"));
    if (radialGlow.IsEnabled()) document->StoreFileLink(DS_HLSLEffectFile(185, L"assetpak.dll"));
  }
  WriteFileLinkKey(archive, effectFile.Value());
  SaveTextureSourceBlock(archive, textureSource);
  archive->WriteUInt(textureSource.frameSpeed.Value());
  archive->WriteInt(textureSource.reverse.Value());
  archive->WriteUInt(size.Value());
  archive->WriteInt(flipV.Value());
  archive->WriteInt(flipU.Value());
  colour.Save(archive);
  archive->WriteInt(additive.Value());
  archive->WriteInt(reserved1);
  archive->WriteInt(reserved2);
  glow.Save(archive);
  radialGlow.Save(archive);
  shadow.Save(archive);
  return QXI_PtclSysNode_Emitter::Save(archive);
}

// Fields are read by version. For example, version 8 reads the glow, then additive, then the
// radial glow, and no shadow. Version 10 and later reads two discarded ints and then all three
// options after additive.
void QXI_PtclSysNode_Picture::Load(DS_IOF_Archive& archive, int version) {
  ReadFileLink(archive, effectFile);
  textureSource.Load(archive);
  archive->ReadUInt(size.Value());
  archive->ReadInt(flipV.Value());
  archive->ReadInt(flipU.Value());
  if (version <= 5) {
    // Up to version 5 a colour list was stored. It is read only to skip it, so the colour keeps
    // its default.
    ColorListParams dropped;
    dropped.Load(archive);
  } else {
    colour.Load(archive);
  }
  if (version >= 4 && version <= 9) glow.Load(archive);
  if (version >= 5) archive->ReadInt(additive.Value());
  if (version >= 7 && version <= 9) radialGlow.Load(archive);
  if (version == 9) shadow.Load(archive);
  if (version >= 10) {
    int ignored = 0;
    archive->ReadInt(ignored);
    archive->ReadInt(ignored);
    glow.Load(archive);
    radialGlow.Load(archive);
    shadow.Load(archive);
  }
  // Version 1 has no emitter block: the physics comes directly, followed by the plain node block.
  if (version == 1) {
    LoadPhysics(archive);
    QXI_PtclSys_Node::Load(archive, archive.ReadParentVersion());
  } else {
    QXI_PtclSysNode_Emitter::Load(archive, archive.ReadParentVersion());
  }
}

// ---- blank

bool QXI_PtclSysNode_Blank::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysNode_Blank", 1);
  return QXI_PtclSysNode_Emitter::Save(archive);
}

void QXI_PtclSysNode_Blank::Load(DS_IOF_Archive& archive, int) {
  // The version argument is ignored. Only the emitter block is read, so the picture fields keep
  // their defaults.
  QXI_PtclSysNode_Emitter::Load(archive, archive.ReadParentVersion());
}

// ---- exploding picture

QXI_PtclSysNodePic_Explode::QXI_PtclSysNodePic_Explode() {
  physics = DS_SafePtr<QXI_PtclSysPhys_Points>(new QXI_PtclSysPhys_ExplodingPic());
}

// Without a parent, or when the parent has no particle list, the exploding physics gets a static
// empty list.
const ParticleList& QXI_PtclSysNodePic_Explode::PhysicsParents(const ParticleList& rootParticles) const {
  static const ParticleList kNone;
  if (!parent) return kNone;
  const ParticleList* fromParent = parent->GetParticles();
  return fromParent ? *fromParent : kNone;
}

void QXI_PtclSysNodePic_Explode::AttachTransforms(const DS_SafePtr<PtclSysParticle>& held) {
  QXI_PtclSysNode_Picture::AttachTransforms(held);
  PtclSysParticle& particle = *held;
  const float x = particle.position.x;
  const float y = particle.position.y;
  const float half = particle.size / 2;
  // cells[0..3] are the piece's texture fractions, where +0.5 moves a centred position into 0..1.
  // A piece at x = −0.25 with size 0.5 covers u from 0 to 0.5.
  particle.cells[0] = x + 0.5f - half;
  particle.cells[1] = x + 0.5f + half;
  particle.cells[2] = y + 0.5f - half;
  particle.cells[3] = y + 0.5f + half;
  const float s = static_cast<float>(size.Value());
  // The position is scaled from the unit picture to the node's quad size. This runs after the
  // cells are computed from the unscaled position.
  particle.position.x = x * s * axisX.x;
  particle.position.y = y * s * axisY.y;
}

bool QXI_PtclSysNodePic_Explode::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysNodePic_Explode", 1);
  return QXI_PtclSysNode_Picture::Save(archive);
}

void QXI_PtclSysNodePic_Explode::Load(DS_IOF_Archive& archive, int) {
  // The picture block is read with the parent version; this node's own version is unused.
  QXI_PtclSysNode_Picture::Load(archive, archive.ReadParentVersion());
}
