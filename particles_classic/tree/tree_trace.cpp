/*
 * Turns each parent particle into a trail of points and draws every trail as a ribbon of quads. A
 * burst or update steps the parent's trail: a new point is added when the parent is far enough
 * from the second-last point, otherwise the newest point is moved onto the parent. Update then
 * ages the points, drops the dead ones, and moves trails with no points and a dead parent behind
 * the live ones. It rebuilds the parent-to-slot index when the count changes. BuildVertices writes
 * one quad per pair of neighbouring points into the leaf's record.
 */
#include "particles_classic/tree/tree_trace.h"

#include <cstdlib>

#include "core/math/matrix_routines.h"
#include "core/math/scalar.h"
#include "particles_classic/tree/tree_root.h"
#include "particles_nodes/keep_in_order.h"
#include "particles_nodes/transforms/emit_transforms.h"
#include "particles_nodes/transforms/life_transforms.h"
#include "particles_nodes/transforms/look_transforms.h"
#include "particles_nodes/transforms/value_transforms.h"

namespace {

// One end of a segment: its point's place, half-width vector, colour and v.
struct TrailEnd {
  D3DXVECTOR3 at;
  D3DXVECTOR3 side;
  D3DCOLOR colour;
  float v;
};

// Alpha is the product of the style's alpha, the point's, the trail parent's world alpha and the
// point's own parent's world alpha; each channel is clamped to a byte. The side is the direction
// turned a quarter turn in the xy-plane times the width: direction (1,0) with width 3 gives
// (0,3,0).
TrailEnd EndOf(const PtclSysParticle& point, const TrailStyle& style, float parentAlpha, float v) {
  const float width = point.size * style.size;
  float alpha = static_cast<float>(style.alpha) * point.alpha * parentAlpha;
  if (point.parent) alpha *= point.parent->GetWorldAlpha();
  const D3DCOLOR colour = (SaturatedByte(alpha) << 24) | (SaturatedByte(point.colour.x) << 16) |
                          (SaturatedByte(point.colour.y) << 8) | SaturatedByte(point.colour.z);
  return {point.GetWorldPosition(), D3DXVECTOR3(-point.direction.y, point.direction.x, 0) * width, colour, v};
}

// A sign of +1 gives the corner on the side's end with u 1, and -1 gives the opposite edge with u
// 0. The corner then goes through the trail parent's world matrix.
void WriteCorner(DX_V::PCT& out, const TrailEnd& end, float sign, const D3DXMATRIX& world) {
  D3DXVECTOR3 corner = end.at + end.side * sign;
  Vec3TransformCoordPlain(&corner, corner, world);
  out.x = corner.x;
  out.y = corner.y;
  out.z = corner.z;
  out.colour = end.colour;
  out.u = sign > 0 ? 1.0f : 0.0f;
  out.v = end.v;
}

}  // namespace

size_t WriteTrailQuads(DX_V::PCT* out, const TraceTrail& trail, const TrailStyle& style) {
  const ParticleList& points = trail.points;
  // Fewer than two points make no segment, and nothing is written.
  if (points.size() < 2) return 0;
  const PtclSysParticle& parent = *trail.parent;
  const float parentAlpha = parent.GetWorldAlpha();
  float v = 0;
  TrailEnd older = EndOf(*points[0], style, parentAlpha, v);
  for (size_t i = 1; i < points.size(); ++i) {
    // v grows by each segment's stored length over the repeat length; segments 5 and 10 with
    // repeat 20 give v 0, 0.25, 0.75. With a repeat of 0, v stays 0.
    if (style.repeatLength != 0) v += points[i]->texCell[0] / style.repeatLength;
    const TrailEnd newer = EndOf(*points[i], style, parentAlpha, v);
    // Each segment takes four vertices, newer and older on one edge and then the other. The newer
    // end becomes the next segment's older end, so neighbouring quads meet exactly.
    DX_V::PCT* quad = out + 4 * (i - 1);
    WriteCorner(quad[0], newer, 1, parent.world);
    WriteCorner(quad[1], older, 1, parent.world);
    WriteCorner(quad[2], newer, -1, parent.world);
    WriteCorner(quad[3], older, -1, parent.world);
    older = newer;
  }
  return points.size() - 1;
}

// ---- trails

TraceTrail& QXI_PSTree_Trace::FindOrAddTrail(const DS_SafePtr<PtclSysParticle>& parent) {
  // Slots below active_ are live. The first slot past them is reused before the vector grows, so
  // emptied trails keep their point storage.
  const auto found = index_.find(parent.Get());
  if (found != index_.end()) return trails_[found->second];
  if (active_ == trails_.size()) trails_.emplace_back();
  index_.emplace(parent.Get(), active_);
  TraceTrail& trail = trails_[active_++];
  trail.parent = parent;
  return trail;
}

// The point copies the parent's world place and motion. Its multipliers come from the geometry's
// size and alpha curves at the parent's life fraction, and texCell[0] holds the segment length
// that gives v.
DS_SafePtr<PtclSysParticle> QXI_PSTree_Trace::NewPoint(const PtclSysParticle& parent, float segment) {
  DS_SafePtr<PtclSysParticle> point(new PtclSysParticle());
  AttachTransform<PtclTr_MaxAge>(*point, lifetime.Value());
  AttachTransform<PtclTr_Color>(*point, &colours, static_cast<float>(std::rand()) / 32767.0f);
  AttachTransform<PtclTr_AgeTransform>(*point, 1, &widthOverLife);
  AttachTransform<PtclTr_AgeTransform>(*point, 2, &opacityOverLife);
  AttachTransform<PtclTr_PrmMultiplicator>(*point, 1, geometry->SizeOverLife.OverLife(parent.lifeFraction));
  AttachTransform<PtclTr_PrmMultiplicator>(*point, 2, geometry->AlphaOverLife.OverLife(parent.lifeFraction));
  point->position = parent.GetWorldPosition();
  point->direction = parent.direction;
  point->velocity = parent.velocity;
  point->texCell[0] = segment;
  return point;
}

void QXI_PSTree_Trace::Step(TraceTrail& trail) {
  const PtclSysParticle& parent = *trail.parent;
  ParticleList& points = trail.points;
  // The first two points are added on successive steps whatever the distance, so a trail has a
  // segment only from its second step.
  if (points.size() < 2) {
    if (PointBudget::Take(1)) points.push_back(NewPoint(parent, 0));
    return;
  }
  const D3DXVECTOR3 at = parent.GetWorldPosition();
  // The distance is measured from the second-last point because the last one follows the parent.
  // Once the parent is kPointSpacing away, that point stays put and a new one follows.
  const D3DXVECTOR3 fromPrevious = at - points[points.size() - 2]->position;
  const float d = D3DXVec3Length(&fromPrevious);
  // Past the point budget the newest point goes on following the parent instead.
  if (d >= kPointSpacing && PointBudget::Take(1)) {
    points.push_back(NewPoint(parent, d));
    return;
  }
  PtclSysParticle& last = *points.back();
  last.position = at;
  last.direction = parent.direction;
  last.velocity = parent.velocity;
  // The following point's segment length is kept current so v stays right while it moves.
  last.texCell[0] = d;
}

void QXI_PSTree_Trace::TakeParticle(DS_SafePtr<PtclSysParticle> particle) {
  if (particle) Step(FindOrAddTrail(particle));
}

int QXI_PSTree_Trace::Update(float dt, const ParticleList& parents) {
  texture.Advance(dt);
  // Parents that already have a trail step it; new ones get a slot.
  for (const auto& parent : parents) Step(FindOrAddTrail(parent));
  // Trails that end go behind the live ones in the same pass, emptied but keeping their room.
  const auto live = KeepInOrder(
      trails_.begin(), trails_.begin() + static_cast<std::ptrdiff_t>(active_), [dt, this](TraceTrail& trail) {
        // Points whose update fails are dropped, and the rest keep their order.
        KeepInOrder(trail.points, [dt](DS_SafePtr<PtclSysParticle>& point) { return point->Update(dt); });
        if (!trail.points.empty() || !trail.parent->IsDead()) return true;
        // The index entry goes at once and the parent link is dropped, so the slot can be reused.
        index_.erase(trail.parent.Get());
        trail.parent = DS_SafePtr<PtclSysParticle>();
        return false;
      });
  const size_t kept = static_cast<size_t>(live - trails_.begin());
  // Only a removal shifts trails down, so the index is rebuilt only then.
  if (kept != active_) {
    active_ = kept;
    for (size_t i = 0; i < active_; ++i) index_[trails_[i].parent.Get()] = i;
  }
  // A trace always needs exactly one record.
  return 1;
}

size_t QXI_PSTree_Trace::CountPoints() const {
  size_t count = QXI_PSTree_Leaf::CountPoints();
  for (size_t i = 0; i < active_; ++i) count += trails_[i].points.size();
  return count;
}

void QXI_PSTree_Trace::ClearParticles() {
  // Only live slots hold anything; their storage is kept for reuse.
  for (size_t i = 0; i < active_; ++i) {
    trails_[i].parent = DS_SafePtr<PtclSysParticle>();
    trails_[i].points.clear();
  }
  active_ = 0;
  index_.clear();
  QXI_PSTree_Leaf::ClearParticles();
}

void QXI_PSTree_Trace::BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) {
  // The record is taken first, so the cursor moves the same way as in Draw even when nothing is
  // written.
  DS_IndexedMesh<DX_V::PCT>* record = TakeRecord(mesh, cursor);
  if (!record) return;
  size_t quads = 0;
  for (size_t i = 0; i < active_; ++i)
    quads += trails_[i].points.size() > 1 ? trails_[i].points.size() - 1 : 0;
  const TextureSet* set = texture.FindTextureSet(0);
  TrailStyle style;
  style.size = static_cast<float>(size.Value());
  style.alpha = colours.transparency.ScaledValue();
  // The repeat length is the width times the texture set's aspect, or the width alone when there
  // is no set.
  style.repeatLength = style.size * (set ? set->aspect : 1.0f);
  FillRecord(*record, quads, [&](DX_V::PCT* out, size_t room) {
    for (size_t i = 0; i < active_; ++i) {
      const size_t n = trails_[i].points.size() > 1 ? trails_[i].points.size() - 1 : 0;
      // Stops at the first trail that does not fit whole in the quads the record could allocate,
      // so no trail is cut part way.
      if (n > room) return;
      out += 4 * WriteTrailQuads(out, trails_[i], style);
      room -= n;
    }
  });
}

// ---- archive

bool QXI_PSTree_Trace::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSTree_Trace", 1);
  // Lifetime and the two curves come first, then the leaf block; Load reads them in the same
  // order.
  archive->WriteFloat(lifetime.Value());
  widthOverLife.Save(archive);
  opacityOverLife.Save(archive);
  return QXI_PSTree_Leaf::Save(archive);
}

void QXI_PSTree_Trace::Load(DS_IOF_Archive& archive, int) {
  archive->ReadFloat(lifetime.Value());
  widthOverLife.Load(archive);
  opacityOverLife.Load(archive);
  QXI_PSTree_Leaf::Load(archive, archive.ReadParentVersion());
}
