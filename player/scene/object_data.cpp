/*
 * Each Save writes its class's block head and version, then its fields; the constructor's fields
 * come before its base block. Each Load reads the fields for the version it was given and accepts
 * older layouts.
 */
#include "player/scene/object_data.h"

#include "core/params/param_archive.h"
#include "core/timing/legacy_timeline.h"
#include "player/render/scene_context.h"

bool QXI_RenderObjData::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_RenderObjData", 2);
  archive.WriteGuid(id);
  timing.Save(archive);
  archive->WriteInt(enabled.Value());
  return true;
}

void QXI_RenderObjData::Load(DS_IOF_Archive& archive, int version) {
  archive.ReadGuid(id);
  timing.Load(archive, archive.ReadParentVersion());
  // Version 1 blocks have no enabled value, so it stays at its default of 1.
  if (version >= 2) archive->ReadInt(enabled.Value());
}

bool DS_ABObj_Constructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_ABObj_Constructor", 4);
  archive->WriteWString(name);
  archive->WriteInt(depth.Value());
  return QXI_RenderObjData::Save(archive);
}

void DS_ABObj_Constructor::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadWString(name);
  // Depth was stored from version 3 on; older records keep 100.
  if (version >= 3) LoadParam(archive, depth);
  // Version 1 and older stored no timing, so the timing is set to continuous.
  if (version <= 1) {
    // Through the kind's change notification, which makes a continuous timeline current.
    timing.Value() = kTimingContinuous;
    timing.NotifyChanged(nullptr);
  } else if (version <= 3) {
    DS_TimeLineControl legacy;
    legacy.Load(archive, archive.ReadParentVersion());
    legacy.ConvertInto(timing);
  } else {
    // From version 4 on, the full base block follows, with its own version read from the archive.
    QXI_RenderObjData::Load(archive, archive.ReadParentVersion());
  }
}

bool DS_ABObj_Constructor::CollectScreenRects(std::vector<FloatRect>& rects) {
  if (const SceneContext* context = SceneContext::Current())
    rects.push_back({0, 0, context->SceneWidth(), context->SceneHeight()});
  return true;
}

PreviewImage& DS_ABObj_Constructor::GetPreviewImage(PreviewImage& record, bool) {
  // The record is reset to its defaults: no image, both words 0 and a frame width of 1.
  record = PreviewImage();
  return record;
}
