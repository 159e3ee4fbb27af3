/*
 * Implements the trace node, a picture node that is also an option. It draws one stripe behind
 * each particle that it receives from its parent, using a trace-line physics. While the node is
 * enabled, each newborn adds a stripe. Update feeds the trace line and packs the stripes' points
 * into pieces spread over one or more records. BuildVertices then fills each record piece by piece
 * with strip vertices and indices, and Draw reuses the picture's DrawRecords without the radial
 * glow. Switching the node on seeds stripes from the parent emitter's current particles; switching
 * it off resets it.
 */
#include "particles_nodes/nodes/trace_node.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "particles_nodes/system/constructor.h"
#include "particles_nodes/transforms/life_transforms.h"

namespace {

uint32_t FractionByte(float value) {
  if (!(value > 0.0f)) return 0;
  // This version truncates instead of rounding: 0.5 gives 127.
  return value >= 1.0f ? 255u : static_cast<uint32_t>(value * 255.0f);
}

}  // namespace

D3DCOLOR TraceVertexColour(unsigned long c, float alpha) {
  // The COLORREF's red, in its low byte, moves to bits 16–23 of the vertex colour.
  return (FractionByte(alpha) << 24) | (FractionByte(static_cast<float>(c & 255) / 255.0f) << 16) |
         (FractionByte(static_cast<float>((c >> 8) & 255) / 255.0f) << 8) |
         FractionByte(static_cast<float>((c >> 16) & 255) / 255.0f);
}

QXI_PtclSysNode_Trace::QXI_PtclSysNode_Trace()
    : QXI_PtclSys_Option(L"Trace"), traceLine(new QXI_PtclSysPhys_TraceLine()) {
  // A texture change reloads the texture, and a change of the enabled value runs OnSwitched.
  traceBindings_.Bind(&QXI_PtclSysNode_Trace::ReloadTexture, &textureSource);
  traceBindings_.Bind(&QXI_PtclSysNode_Trace::OnSwitched, &enabled);
  textureSource.SetResIDTex(DS_NamedFileLinkData({DS_ImageFileLink(228, L"assetpak.dll")}));
}

void QXI_PtclSysNode_Trace::ReloadTexture() {
  textureSource.LoadTextures(1);
  textureSource.PremultiplyAlpha();
}

void QXI_PtclSysNode_Trace::OnSwitched() {
  auto* emitter = dynamic_cast<QXI_PtclSysNode_Emitter*>(parent);
  // When switched on under an emitter, each particle that already exists gets a stripe, so it
  // traces at once. Any other case, including a parent that is not an emitter, resets the node.
  if (emitter && IsEnabled()) {
    for (const auto& particle : emitter->physics->particles) traceLine->AddStripe(particle);
    return;
  }
  // The qualified call runs this class's Reset even in a further override.
  QXI_PtclSysNode_Trace::Reset();
}

void QXI_PtclSysNode_Trace::Reset() {
  QXI_PtclSysNode_Picture::Reset();
  // The stripes and the packed pieces are cleared together with the picture state, so
  // BuildVertices cannot read stale pieces.
  traceLine->Clear();
  pieces_.clear();
}

void QXI_PtclSysNode_Trace::AttachTransforms(const DS_SafePtr<PtclSysParticle>& particle) {
  // Unlike the picture nodes, this takes neither the emitter's transforms nor the picture's: only
  // the age is inherited.
  AttachTransform<PtclTr_InheritAge>(*particle);
  // Placed relative to its parent, as under a picture node: a group's particle would
  // otherwise lead its stripe from the origin.
  particle->flags |= PtclSysParticle::kAttached;
  // Stripes are added only while enabled; particles born while disabled never trace.
  if (IsEnabled()) traceLine->AddStripe(particle);
}

// ---- frame

int QXI_PtclSysNode_Trace::Update(float dt, const ParticleList& rootParticles) {
  textureSource.Advance(dt);
  if (NeedsDepthSort()) physics->SortByDepth();
  // The count the emitter update returns is not added to this node's records.
  QXI_PtclSysNode_Emitter::Update(dt, rootParticles);
  if (!IsEnabled()) return 0;
  // The newborn are handed over once and then cleared; the list keeps its capacity for the next
  // frame.
  traceLine->Update(ParticleList(), dt, newborn_);
  newborn_.clear();
  const std::vector<StripeRecord>& stripes = traceLine->stripes;
  pieces_.clear();
  // PackStripPieces takes each stripe's point count and reports pieces of (record, stripe, first
  // point, count), with records in increasing order.
  const size_t records = PackStripPieces(
      stripes.size(), [&](size_t s) { return stripes[s].points->particles.size(); },
      [this](size_t record, size_t s, size_t first, size_t count) {
        pieces_.push_back({record, s, first, count});
      });
  // At least one record is reported while enabled, even when there are no stripes.
  records_ = std::max<size_t>(records, 1);
  return static_cast<int>(records_);
}

void QXI_PtclSysNode_Trace::MakeStripPoints(const StripeRecord& stripe) {
  const ParticleList& list = stripe.points->particles;
  // The scratch lists only grow and are reused for every stripe, but only list.size() entries are
  // filled and used.
  points_.resize(std::max(points_.size(), list.size()));
  sides_.resize(points_.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const PtclSysParticle& p = *list[i];
    // The point's alpha includes the parent's world alpha, as the picture quads do.
    const float alpha = p.parent ? p.alpha * p.parent->GetWorldAlpha() : p.alpha;
    StripPoint& point = points_[i];
    point.centre = p.GetWorldPosition();
    point.halfWidth = p.size / 2;
    point.colour = TraceVertexColour(traceColour.Value(), alpha);
    point.v = 0;
  }
  MakeStripSides(points_.data(), list.size(), sides_.data());
}

void QXI_PtclSysNode_Trace::BuildVertices(QXI_PtclSys_Obj& obj, int& index) {
  if (!IsEnabled()) return;
  const std::vector<StripeRecord>& stripes = traceLine->stripes;
  // The starting value is an index that no stripe has, so the first piece always builds its
  // points.
  size_t made = stripes.size();  // the stripe whose points are in the scratch lists
  auto piece = pieces_.cbegin();
  for (size_t r = 0; r < records_; ++r) {
    if (index < 0 || static_cast<size_t>(index) >= obj.records.size()) return;
    MeshBufferTex2& record = obj.records[index++];
    // Totals of the record's pieces first, then it is filled piece by piece.
    const auto first = piece;
    size_t vertices = 0, triangles = 0;
    // A piece of 5 points adds 5 × kStripVerticesPerPoint vertices and 4 ×
    // kStripTrianglesPerSegment triangles.
    for (; piece != pieces_.cend() && piece->record == r; ++piece) {
      vertices += kStripVerticesPerPoint * piece->count;
      triangles += kStripTrianglesPerSegment * (piece->count - 1);
    }
    const auto last = piece;
    // When a reservation fails, the record is left empty. Its pieces are already consumed, so the
    // next record starts at its own pieces.
    if (!record.Reserve(static_cast<UINT>(vertices), static_cast<UINT>(triangles))) {
      record.SetIndexedPrimitiveCount(0);
      continue;
    }
    record.SetIndexedPrimitiveCount(static_cast<UINT>(triangles));
    const auto eachPiece = [&](auto&& write) {
      for (auto p = first; p != last; ++p) {
        // The points are rebuilt only when the stripe changes. The vertex pass and the index pass
        // walk the same pieces, so the second pass rebuilds only when a record spans several
        // stripes.
        if (made != p->stripe) MakeStripPoints(stripes[p->stripe]);
        made = p->stripe;
        write(*p);
      }
    };
    record.WriteVertexData([&](DX_V::PCT2* out) {
      eachPiece([&](const StripPiece& p) {
        WriteStripVertices(points_.data(), sides_.data(), p.first, p.count, out);
        out += kStripVerticesPerPoint * p.count;
      });
    });
    record.WriteIndexData([&](uint16_t* out) {
      size_t base = 0;
      eachPiece([&](const StripPiece& p) {
        // base offsets each piece's indices by the vertices written before it in the same record,
        // as 16-bit values.
        WriteStripIndices(sides_.data(), p.first, p.count, static_cast<uint16_t>(base), out);
        out += 3 * kStripTrianglesPerSegment * (p.count - 1);
        base += kStripVerticesPerPoint * p.count;
      });
    });
  }
}

size_t QXI_PtclSysNode_Trace::CountPoints() const {
  // The trace line's points count toward the system's point budget.
  return QXI_PtclSysNode_Picture::CountPoints() + traceLine->PointCount();
}

// ---- drawing

int QXI_PtclSysNode_Trace::CountPrepasses() const { return IsEnabled() && glow.TakesPass() ? 1 : 0; }

void QXI_PtclSysNode_Trace::Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass) {
  // Draws the same number of records that Update reported.
  if (IsEnabled()) DrawRecords(obj, index, renderer, pass, records_, false);
}

// ---- archive

bool QXI_PtclSysNode_Trace::Save(DS_IOF_Archive& archive) {
  // Load reads this sequence back in the same order; the stored block version is read and
  // discarded.
  archive.WriteBlockHead(L"QXI_PtclSysNode_Trace", 1);
  traceLine->Save(archive);
  archive->WriteInt(static_cast<int>(traceColour.Value()));
  archive->WriteInt(blockVersion);
  archive->WriteInt(enabled.Value());
  archive->WriteWString(QXI_PtclSys_Option::name);
  return QXI_PtclSysNode_Picture::Save(archive);
}

void QXI_PtclSysNode_Trace::Load(DS_IOF_Archive& archive, int) {
  std::unique_ptr<QXI_PtclSys_Physics> read = QXI_IOF_Item::ReadByClassName<QXI_PtclSys_Physics>(archive);
  // A physics of any other class is freed when the unique pointer goes out of scope, and the
  // default trace line stays. Ownership is released only after the cast succeeds.
  if (auto* line = dynamic_cast<QXI_PtclSysPhys_TraceLine*>(read.get())) {
    read.release();
    traceLine = DS_SafePtr<QXI_PtclSysPhys_TraceLine>(line);
  }
  ReadParamValue(archive, traceColour.Value());
  int ignored = 0;
  archive->ReadInt(ignored);
  archive->ReadInt(enabled.Value());
  archive->ReadWString(QXI_PtclSys_Option::name);
  QXI_PtclSysNode_Picture::Load(archive, archive.ReadParentVersion());
}
