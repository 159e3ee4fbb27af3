/*
 * Emits the field and stream shapes. The field scatters each new particle within FieldWidth by
 * FieldDepth about its batch position and stores a random field coordinate in its velocity. It
 * also attaches the perspective-field transform and over-life factors, and re-sorts the held
 * particles after a frame that added any. The stream picks one fraction along its segment per
 * particle for both position and direction and attaches the flow and kinematic transforms. Save
 * and Load keep each shape's own values ahead of the emitter block.
 */
#include "particles_nodes/geometry/field_shapes.h"

#include <algorithm>

#include "core/math/scalar.h"
#include "core/params/param_archive.h"
#include "geometry/paths/control_points.h"
#include "particles_nodes/params/block_io.h"
#include "particles_nodes/transforms/emit_transforms.h"
#include "particles_nodes/transforms/life_transforms.h"

// ---- field

void QXI_PSGeomEmit_Field::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const size_t first = out.size();
  const float w = static_cast<float>(FieldWidth.Value());
  const float d = static_cast<float>(FieldDepth.Value());
  EmitFinished(dt, parent, out, [&](PtclSysParticle& p) {
    // Centred on the start: a width of 100 gives an offset from -50 to 50.
    p.position.x += Random01() * w - w / 2;
    p.position.y += Random01() * d - d / 2;
    const float x = Random01() - 0.5f;
    const float y = Random01() - 0.5f;
    // Each coordinate is in -0.5..0.5; the sort below orders by this y.
    p.velocity = D3DXVECTOR3(x, y, 0);
    AttachTransform<PtclTr_PerspectiveField>(p, this);
    AttachOverLifeFactors(p, parent);
  });
  // A frame that added nothing skips the sort. std::sort is not stable, so particles of equal y
  // may change order.
  if (out.size() == first) return;
  std::sort(Particles.begin(), Particles.end(),
            [](const DS_SafePtr<PtclSysParticle>& a, const DS_SafePtr<PtclSysParticle>& b) {
              return a->velocity.y < b->velocity.y;
            });
}

bool QXI_PSGeomEmit_Field::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Field", 1);
  archive->WriteUInt(FieldWidth.Value());
  archive->WriteUInt(FieldDepth.Value());
  SaveParam(archive, Tilt);
  return QXI_PSGeometry_Emitter::Save(archive);
}

void QXI_PSGeomEmit_Field::Load(DS_IOF_Archive& archive, int) {
  archive->ReadUInt(FieldWidth.Value());
  archive->ReadUInt(FieldDepth.Value());
  LoadParam(archive, Tilt);
  QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
}

// ---- stream

void QXI_PSGeomEmit_Stream::Emit(float dt, const DS_SafePtr<PtclSysParticle>& parent, ParticleList& out) {
  const D3DXVECTOR3& a = StreamStart.Value();
  const D3DXVECTOR3 span = StreamEnd.Value() - a;
  const D3DXVECTOR3 d1 = StartVector();
  const D3DXVECTOR3 turn = EndVector() - d1;
  EmitFinished(dt, parent, out, [&](PtclSysParticle& p) {
    // One t for both: t = 0.5 puts the particle at the segment's midpoint with the direction
    // halfway between the two. The blend is not renormalised, so between differing directions its
    // length is below 1.
    const float t = Random01();
    p.position += a + span * t;
    p.direction = d1 + turn * t;
    AttachTransform<PtclTr_PerspectiveFlow>(p, this, Random01());
    AttachTransform<PtclTr_Kinematic>(p);
    AttachOverLifeFactors(p, parent);
  });
}

bool QXI_PSGeomEmit_Stream::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSGeomEmit_Stream", 1);
  WriteSmartPoint(archive, StreamStart);
  WriteSmartPoint(archive, StreamEnd);
  SaveParam(archive, StartDirection);
  SaveParam(archive, EndDirection);
  // Perspective goes as a plain int, which Load reads back with LoadDirect at the same place.
  archive->WriteInt(Perspective.Value());
  return QXI_PSGeometry_Emitter::Save(archive);
}

void QXI_PSGeomEmit_Stream::Load(DS_IOF_Archive& archive, int) {
  ReadSmartPoint(archive, StreamStart);
  ReadSmartPoint(archive, StreamEnd);
  LoadParam(archive, StartDirection);
  LoadParam(archive, EndDirection);
  LoadDirect(archive, Perspective);
  QXI_PSGeometry_Emitter::Load(archive, archive.ReadParentVersion());
}
