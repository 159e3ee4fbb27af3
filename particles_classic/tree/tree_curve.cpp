/*
 * Implements the curve leaf. A curve physics, kept in physicsChoices, emits one line particle per
 * parent and then steps the curves. Update works out how many mesh records the curves need, since
 * each record's indices are 16-bit. BuildVertices then walks those records in order, packing whole
 * curves into each one through the CurveRibbon scratch object. Draw reuses the leaf's drawing and,
 * when the inner glow is on, draws the same records again into a mask. Save and Load keep a
 * version-4 block whose field order must match between them.
 */
#include "particles_classic/tree/tree_curve.h"

#include <algorithm>
#include <cstdlib>

#include "core/params/param_archive.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"

namespace {

// A count of 0 is treated as 1, so the modulo and the division in GiveRandomCell always have a
// divisor.
uint32_t GridCount(uint32_t count) { return count == 0 ? 1 : count; }

// Leaves the graph as it is when the archive holds no readable graph.
void ReadGraph(DS_IOF_Archive& archive, QXI_CustomGraph& graph) {
  if (std::unique_ptr<QXI_VGraph> read = QXI_VGraph::ReadByClassName(archive))
    graph.SetGraph(DS_SafePtr<QXI_VGraph>(read.release()));
}

void ReadProfile(DS_IOF_Archive& archive, CurveProfileParams& profile) {
  // The order middle, end, start must stay the same as in SaveProfile.
  for (QXI_CustomGraph* graph : {&profile.middle, &profile.end, &profile.start}) ReadGraph(archive, *graph);
}

void SaveProfile(DS_IOF_Archive& archive, const CurveProfileParams& profile) {
  for (const QXI_CustomGraph* graph : {&profile.middle, &profile.end, &profile.start}) graph->Save(archive);
}

// The end of the whole curves from `first` on that fit one record's 16-bit indices, with
// their vertex and triangle counts; at least one curve when any is left.
size_t FitCurves(const std::vector<StripeRecord>& stripes, size_t first, size_t& vertices,
                 size_t& triangles) {
  vertices = triangles = 0;
  size_t end = first;
  for (; end < stripes.size(); ++end) {
    // Clamped the same way Make clamps count_, so the counts here bound what Make writes later.
    // Curves with fewer than 2 points take no room but still count as consumed.
    const size_t k = std::min(stripes[end].points->particles.size(), kMaxStripPoints);
    if (k < 2) continue;
    // The record is full once this curve would overflow it. That curve begins the next record.
    if (vertices + kStripVerticesPerPoint * k > kMaxVertices) break;
    vertices += kStripVerticesPerPoint * k;
    triangles += kStripTrianglesPerSegment * (k - 1);
  }
  return end;
}

}  // namespace

QXI_PSTree_Curve::QXI_PSTree_Curve() {
  kind = 996;
  // Key 1 holds the default fractal physics, and AddChoice makes it current.
  physicsChoices.AddChoice(1, DS_SafePtr<QXI_PtclSys_Physics>(new QXI_PtclSysPhys_FractalCurv()));
  physics = physicsChoices.Current();
}

QXI_PtclSysPhys_Curves* QXI_PSTree_Curve::Curves() const {
  // Null when there is no physics or when it is another type. Every curve-specific path checks
  // this.
  return dynamic_cast<QXI_PtclSysPhys_Curves*>(physics.Get());
}

// ---- particles

void QXI_PSTree_Curve::GiveRandomCell(PtclSysParticle& line) const {
  const QXI_TextureSRC* source = texture.Value().Get();
  const uint32_t columns = GridCount(source ? source->AtlasColumns() : 1);
  const uint32_t rows = GridCount(source ? source->AtlasRows() : 1);
  // For example, with 4 columns the cell is 0.25 wide, and its left edge is one of 0, 0.25, 0.5 or
  // 0.75.
  line.texCell[0] = 1.0f / static_cast<float>(columns);
  line.texCell[1] = 1.0f / static_cast<float>(rows);
  line.texCell[2] =
      static_cast<float>(static_cast<uint32_t>(std::rand()) % columns) / static_cast<float>(columns);
  line.texCell[3] = static_cast<float>(static_cast<uint32_t>(std::rand()) % rows) / static_cast<float>(rows);
}

void QXI_PSTree_Curve::TakeParticles(const ParticleList& parents) {
  if (!physics) return;
  // born_ is cleared after each emission but keeps its allocated room for the next call.
  physics->Emit(parents, born_);
  for (const auto& line : born_) {
    AttachTransform<PtclTr_Color>(*line, &colours, static_cast<float>(std::rand()) / 32767.0f);
    GiveRandomCell(*line);
  }
  born_.clear();
}

void QXI_PSTree_Curve::TakeParticle(DS_SafePtr<PtclSysParticle> particle) {
  // Wraps the single particle in a reusable one-element list so the emission path is shared with
  // TakeParticles.
  burst_.clear();
  burst_.push_back(std::move(particle));
  TakeParticles(burst_);
  burst_.clear();
}

int QXI_PSTree_Curve::Update(float dt, const ParticleList&) {
  texture.Advance(dt);
  if (physics) {
    // The physics steps with an empty parent list. Anything it hands back is dropped.
    physics->Update(ParticleList(), dt, spawned_);
    spawned_.clear();
  }
  // Whole curves go into records of 16-bit indices, as many records as they fill.
  recordsTaken = 1;
  if (const QXI_PtclSysPhys_Curves* curves = Curves()) {
    size_t vertices = 0, triangles = 0;
    // Each further chunk of curves needs another record. For example, if the curves split into two
    // chunks, the first FitCurves stops before the end and recordsTaken becomes 2.
    for (size_t next = FitCurves(curves->stripes, 0, vertices, triangles); next < curves->stripes.size();
         next = FitCurves(curves->stripes, next, vertices, triangles))
      ++recordsTaken;
  }
  return recordsTaken;
}

void QXI_PSTree_Curve::RefreshFromParent() {
  // Lets the physics rebuild its curves.
  if (QXI_PtclSysPhys_Curves* curves = Curves()) curves->RegenerateCurves();
}

void QXI_PSTree_Curve::ClearParticles() {
  if (physics) physics->Clear();
  QXI_PSTree_Leaf::ClearParticles();
}

size_t QXI_PSTree_Curve::CountPoints() const {
  const QXI_PtclSysPhys_Curves* curves = Curves();
  return QXI_PSTree_Leaf::CountPoints() + (curves ? curves->PointCount() : 0);
}

void QXI_PSTree_Curve::LoadResources() {
  QXI_PSTree_Leaf::LoadResources();
  if (const QXI_PtclSysPhys_Curves* curves = Curves())
    for (const StripeRecord& record : curves->stripes) GiveRandomCell(*record.leader);
}

void QXI_PSTree_Curve::Attach() {
  QXI_PSTree_Leaf::Attach();
  // Targets only for an inner glow: its first draw makes them otherwise.
  if (innerGlow.Value() != 0) innerGlowEffect.CreateTextures();
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr)) {
    // The second effect comes from the document's resources and drives the inner glow.
    secondEffect = document->GetEffect(secondEffectFile);
    innerGlowEffect.SetEffect(secondEffect.Get());
  }
}

// ---- vertices

CurveRibbonStyle QXI_PSTree_Curve::RibbonStyle() const {
  // Reuses the leaf's pivot, aspect, uScale and alpha so the ribbons follow the same texture and
  // colour settings as the quads.
  const LeafQuadStyle quad = QuadStyle();
  CurveRibbonStyle style;
  style.lengths.middle = static_cast<float>(middleLength.Value());
  style.lengths.end = static_cast<float>(endLength.Value());
  style.lengths.start = static_cast<float>(startLength.Value());
  style.width = &widthProfile;
  style.opacity = &opacityProfile;
  style.ribbonWidth = static_cast<float>(ribbonWidth.Value());
  // A nonzero mode makes t run 0..1 over each curve. Otherwise t stays in chord units.
  style.normalise = ribbonMode.Value() != 0;
  style.pivotX = quad.pivotX;
  style.cellAspect = quad.aspect;
  style.uScale = quad.uScale;
  style.alpha = quad.alpha;
  return style;
}

void QXI_PSTree_Curve::BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) {
  const auto [first, last] = TakeRecords(mesh, cursor);
  const QXI_PtclSysPhys_Curves* curves = Curves();
  size_t next = 0;
  for (auto* record = first; record != last; ++record) {
    // `next` carries on from record to record, so each record starts at the first curve the
    // previous record left out.
    if (curves)
      next = FillCurveRecord(*record, curves->stripes, next);
    else
      record->SetIndexedPrimitiveCount(0);
  }
}

size_t QXI_PSTree_Curve::FillCurveRecord(DS_IndexedMesh<DX_V::PCT>& record,
                                         const std::vector<StripeRecord>& stripes, size_t first) {
  size_t vertices = 0, triangles = 0;
  const size_t end = FitCurves(stripes, first, vertices, triangles);
  // Even when the record is left empty, the covered curves are skipped, because `end` is still
  // returned.
  if (vertices == 0 || !record.Reserve(static_cast<UINT>(vertices), static_cast<UINT>(triangles))) {
    record.SetIndexedPrimitiveCount(0);
    return end;
  }
  const CurveRibbonStyle style = RibbonStyle();
  indices_.resize(std::max(indices_.size(), 3 * triangles));
  size_t written = 0, base = 0;
  // Indices are collected in indices_ during the vertex pass and copied out afterwards. `base` is
  // both the vertex offset and the first index of the current ribbon.
  record.WriteVertexData([&](DX_V::PCT* out) {
    for (size_t s = first; s < end; ++s) {
      const StripeRecord& stripe = stripes[s];
      const size_t k = ribbon_.Make(stripe.points->particles, *stripe.leader, style);
      // Make trims each curve to its visible part, so it may return fewer samples than FitCurves
      // counted, or none at all.
      if (k < 2) continue;
      ribbon_.WriteVertices(*stripe.leader, style, out + base);
      ribbon_.WriteIndices(static_cast<uint16_t>(base), indices_.data() + written);
      base += kStripVerticesPerPoint * k;
      written += 3 * kStripTrianglesPerSegment * (k - 1);
    }
  });
  record.WriteIndexData(static_cast<UINT>(written),
                        [&](uint16_t* out) { std::copy_n(indices_.data(), written, out); });
  // Uses the indices actually written, which may be fewer than the room reserved.
  record.SetIndexedPrimitiveCount(static_cast<UINT>(written / 3));
  return end;
}

// ---- drawing

void QXI_PSTree_Curve::Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* e, DS_ABRender& renderer,
                            int& pass) {
  // Kept before the leaf's Draw moves the cursor on, so that the inner glow can take the same
  // records again.
  int at = cursor;
  QXI_PSTree_Leaf::Draw(mesh, cursor, e, renderer, pass);
  if (innerGlow.Value() == 0 || !e || !innerGlowEffect.Effect()) return;
  const auto [first, last] = TakeRecords(mesh, at);
  if (first == last) return;
  if (!innerGlowEffect.Mask()) innerGlowEffect.CreateTextures();
  if (!innerGlowEffect.BeginMask(renderer)) return;
  // Draws the ribbons into the inner glow's mask, which FirstStep and Compose then turn into the
  // glow.
  for (auto* record = first; record != last; ++record) record->Draw(e, Technique());
  innerGlowEffect.FirstStep(renderer);
  innerGlowEffect.Compose(renderer);
}

// ---- archive

bool QXI_PSTree_Curve::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSTree_Curve", 4);
  // Writes the key before the physics, the same order in which Load reads them back.
  archive->WriteInt(physicsChoices.Value());
  // Without a physics the default one is stored, so that the block reads back.
  DS_SafePtr<QXI_PtclSys_Physics> stored =
      physics ? physics : DS_SafePtr<QXI_PtclSys_Physics>(new QXI_PtclSysPhys_FractalCurv());
  stored->Save(archive);
  // Writes the lengths in the order middle, end, start, matching the read loop in Load.
  for (const auto* length : {&middleLength, &endLength, &startLength}) archive->WriteUInt(length->Value());
  SaveProfile(archive, widthProfile);
  SaveProfile(archive, opacityProfile);
  archive->WriteUInt(ribbonWidth.Value());
  archive->WriteInt(ribbonMode.Value());
  archive->WriteUInt(innerGlow.Value());
  archive->WriteInt(innerGlowEffect.reduction.Value());
  archive->WriteUInt(static_cast<unsigned int>(innerGlowEffect.glowColour.Value()));
  return QXI_PSTree_Leaf::Save(archive);
}

void QXI_PSTree_Curve::Load(DS_IOF_Archive& archive, int version) {
  // Version 2 and later store the physics' key. For version 1, a fractal physics is filed under
  // the current key, and any other type becomes physics without being added as a choice.
  if (version >= 2) {
    int key = 0;
    archive->ReadInt(key);
    std::unique_ptr<QXI_PtclSys_Physics> read = QXI_IOF_Item::ReadByClassName<QXI_PtclSys_Physics>(archive);
    physicsChoices.AddChoice(key, DS_SafePtr<QXI_PtclSys_Physics>(read.release()));
    physics = physicsChoices.Current();
  } else {
    std::unique_ptr<QXI_PtclSys_Physics> read = QXI_IOF_Item::ReadByClassName<QXI_PtclSys_Physics>(archive);
    physics = DS_SafePtr<QXI_PtclSys_Physics>(read.release());
    if (dynamic_cast<QXI_PtclSysPhys_FractalCurv*>(physics.Get()))
      physicsChoices.AddChoice(physicsChoices.Value(), physics);
  }
  for (auto* length : {&middleLength, &endLength, &startLength}) archive->ReadUInt(length->Value());
  ReadProfile(archive, widthProfile);
  ReadProfile(archive, opacityProfile);
  if (version >= 2) {
    archive->ReadUInt(ribbonWidth.Value());
  } else if (const QXI_PtclSysPhys_Curves* curves = Curves()) {
    // Version 1 has no ribbon width of its own, so the width is taken from the curve physics'
    // lineValueB base.
    ribbonWidth.Set(curves->lineValueB.base.Value());
  }
  if (version >= 3) archive->ReadInt(ribbonMode.Value());
  if (version >= 4) {
    archive->ReadUInt(innerGlow.Value());
    LoadParam(archive, innerGlowEffect.reduction);
    LoadParam(archive, innerGlowEffect.glowColour);
  }
  // The leaf's block carries its own version, read from the archive.
  QXI_PSTree_Leaf::Load(archive, archive.ReadParentVersion());
}
