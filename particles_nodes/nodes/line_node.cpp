/*
 * Implements the texture-reloading picture node and the line node, which draws each particle of
 * its physics as a ribbon. Update works out how many mesh records this frame's ribbons need, from
 * how many ribbons of the first ribbon record's point count fit under kMaxVertices. BuildVertices
 * then fills that many records in turn, each with a run of whole ribbons, followed by the radial
 * glow's record. Draw draws the same count. Update must run before BuildVertices and Draw, since
 * both read records_.
 */
#include "particles_nodes/nodes/line_node.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "particles_nodes/system/constructor.h"

namespace {

// Bytes a stored ribbon record takes at the least: six integers and two graph blocks.
constexpr uint64_t kMinRibbonBytes = 6 * 4 + 2 * 2;

}  // namespace

// ---- dynamic texture

QXI_PtclSysNodePic_TexDynamic::QXI_PtclSysNodePic_TexDynamic() {
  // A change to textureSource calls RefreshTexture on this node.
  textureBindings_.Bind(&QXI_PtclSysNode_Picture::RefreshTexture, &textureSource);
}

bool QXI_PtclSysNodePic_TexDynamic::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysNodePic_TexDynamic", 1);
  return QXI_PtclSysNode_Picture::Save(archive);
}

void QXI_PtclSysNodePic_TexDynamic::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSysNode_Picture::Load(archive, archive.ReadParentVersion());
}

// ---- line

QXI_PtclSysNode_Line::QXI_PtclSysNode_Line() { ribbons.emplace_back(); }

size_t QXI_PtclSysNode_Line::RibbonsPerRecord(size_t pointCount) {
  const size_t each = RibbonVertexCount(pointCount);
  // Zero when the ribbon has fewer than two points. Example: a ribbon of 4 points takes 11
  // vertices, so a record holds kMaxVertices / 11 ribbons, rounded down.
  return each == 0 ? 0 : kMaxVertices / each;
}

int QXI_PtclSysNode_Line::Update(float dt, const ParticleList& rootParticles) {
  const int picture = QXI_PtclSysNode_Picture::Update(dt, rootParticles);
  const size_t perRecord = ribbons.empty() ? 0 : RibbonsPerRecord(ribbons[0].PointCount());
  const size_t n = physics->particles.size();
  // A ceiling division, at least 1: 25 particles at 10 per record need 3 records. With no
  // particles, or no drawable ribbon, one record is still counted.
  records_ = perRecord == 0 || n == 0 ? 1 : (n + perRecord - 1) / perRecord;
  // The picture node's count less one, plus the ribbon records.
  return picture - 1 + static_cast<int>(records_);
}

void QXI_PtclSysNode_Line::BuildVertices(QXI_PtclSys_Obj& obj, int& index) {
  QXI_PtclSys_Node::BuildVertices(obj, index);
  frameFlags &= ~1u;
  points.clear();
  // The points are made afresh at each build, so spread draws change from frame to frame, and all
  // particles of one frame share them.
  if (!ribbons.empty()) ribbons[0].MakePoints(points);
  const size_t m = points.size();
  const size_t perRecord = RibbonsPerRecord(m);
  const ParticleList& list = physics->particles;
  size_t next = 0;  // the first particle of the record
  for (size_t r = 0; r < records_; ++r) {
    // Stops once index runs past the object's records, leaving the remaining ribbons unbuilt.
    if (index < 0 || static_cast<size_t>(index) >= obj.records.size()) return;
    MeshBufferTex2& record = obj.records[index++];
    // The last record takes what is left: 25 particles at 10 per record fill 10, 10, then 5.
    const size_t count = std::min(perRecord, list.size() - next);
    const UINT vertices = static_cast<UINT>(count * RibbonVertexCount(m));
    const UINT triangles = static_cast<UINT>(count * RibbonTriangleCount(m));
    // When the buffer can't be reserved, the record draws nothing, but its particles are still
    // stepped over, so later records keep their own particles.
    if (!record.Reserve(vertices, triangles)) {
      record.SetIndexedPrimitiveCount(0);
      next += count;
      continue;
    }
    record.SetIndexedPrimitiveCount(triangles);
    const size_t from = next;
    record.WriteVertexData([&](DX_V::PCT2* out) {
      for (size_t i = from; i < from + count; ++i) {
        const PtclSysParticle& p = *list[i];
        WriteRibbonVertices(points, RibbonMatrix(p), RibbonTint(p), out);
        out += RibbonVertexCount(m);
      }
    });
    record.WriteIndexData([&](uint16_t* out) {
      for (size_t i = 0; i < count; ++i) {
        // The base is the ribbon's first vertex within this record. Indices restart at 0 in each
        // record and so fit in 16 bits.
        WriteRibbonIndices(m, static_cast<uint16_t>(i * RibbonVertexCount(m)), out);
        out += 3 * RibbonTriangleCount(m);
      }
    });
    next += count;
  }
  // The radial glow's record, as the picture node fills it.
  if (radialGlow.IsEnabled() && static_cast<size_t>(index) < obj.records.size())
    radialGlow.BuildVertices(obj.records[index++], list, static_cast<float>(size.Value()));
}

D3DXMATRIX QXI_PtclSysNode_Line::RibbonMatrix(const PtclSysParticle& particle) const {
  const float length = ribbons.empty() ? 0 : static_cast<float>(ribbons[0].length.Value());
  D3DXMATRIX move, world;
  D3DXMatrixTranslation(&move, length * anchor.ScaledValue(), 0, 0);
  const D3DXMATRIX model = particle.GetModelMatrix();
  return *D3DXMatrixMultiply(&world, &move, &model);
}

void QXI_PtclSysNode_Line::Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass) {
  QXI_PtclSys_Node::Draw(obj, index, renderer, pass);
  // Draws the same records_ that BuildVertices filled, plus the glow's record when the glow is on.
  DrawRecords(obj, index, renderer, pass, records_, radialGlow.IsEnabled());
}

bool QXI_PtclSysNode_Line::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysNode_Line", 1);
  SaveParam(archive, anchor);
  // The count comes first, so Load knows how many ribbons follow.
  archive->WriteInt(static_cast<int>(ribbons.size()));
  for (const LineRibbonParams& ribbon : ribbons) ribbon.Save(archive);
  return QXI_PtclSysNodePic_TexDynamic::Save(archive);
}

void QXI_PtclSysNode_Line::Load(DS_IOF_Archive& archive, int) {
  LoadParam(archive, anchor);
  int count = 0;
  archive->ReadInt(count);
  // A negative count ends the archive, and the ribbons then stay as they were.
  if (count < 0) archive->End();
  std::vector<LineRibbonParams> read;
  ReadCounted(archive.Stream(), count, kMinRibbonBytes, [&](int64_t) {
    read.emplace_back();
    read.back().Load(archive);
  });
  // Ribbons are replaced only when the whole list was read. A cut-short archive keeps the current
  // ribbons, which for a new node is the constructor's one default.
  if (!archive->Ended()) ribbons.swap(read);
  QXI_PtclSysNodePic_TexDynamic::Load(archive, archive.ReadParentVersion());
}
