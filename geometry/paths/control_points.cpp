/*
 * Reads and writes path nodes and camera stops as versioned records, and copies any control point
 * into a chosen kind. Points are applied through their set calls, so controls attached to them
 * learn of loaded values. Load and Save must keep the same field order.
 */
#include "geometry/paths/control_points.h"

#include "core/params/param_archive.h"

namespace {

constexpr int kPointVersion = 1;

}  // namespace

void ReadSmartPoint(DS_IOF_Archive& archive, MediaParamTB<D3DXVECTOR3>& point) {
  // Starting from the current value keeps any coordinate the stream fails to give, and the single
  // Set applies all three together.
  D3DXVECTOR3 value = point.Value();
  archive->ReadFloat(value.x);
  archive->ReadFloat(value.y);
  archive->ReadFloat(value.z);
  point.Set(value);
}

void WriteSmartPoint(DS_IOF_Archive& archive, const MediaParamTB<D3DXVECTOR3>& point) {
  archive->WriteFloat(point.Value().x);
  archive->WriteFloat(point.Value().y);
  archive->WriteFloat(point.Value().z);
}

void DX_BSplinePnt::Load(DS_IOF_Archive& archive) {
  int version = 0;
  archive->ReadInt(version);  // one layout so far
  ReadSmartPoint(archive, *this);
  ReadSmartPoint(archive, outHandle);
  ReadSmartPoint(archive, inHandle);
}

void DX_BSplinePnt::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(kPointVersion);
  WriteSmartPoint(archive, *this);
  WriteSmartPoint(archive, outHandle);
  WriteSmartPoint(archive, inHandle);
}

void DX_CamPathPnt::Load(DS_IOF_Archive& archive) {
  int version = 0;
  archive->ReadInt(version);  // one layout so far
  ReadSmartPoint(archive, *this);
  LoadParam(archive, duration);
  LoadParam(archive, zoom);
}

void DX_CamPathPnt::Save(DS_IOF_Archive& archive) const {
  archive->WriteInt(kPointVersion);
  WriteSmartPoint(archive, *this);
  SaveParam(archive, duration);
  SaveParam(archive, zoom);
}

template <>
DS_SafePtr<DX_SmartPnt> CopyControlPoint<DX_SmartPnt>(const DX_SmartPnt& source) {
  return DS_SafePtr<DX_SmartPnt>::Create(source);
}

template <>
DS_SafePtr<DX_BSplinePnt> CopyControlPoint<DX_BSplinePnt>(const DX_SmartPnt& source) {
  // A corner node also passes this cast, and comes back as a plain B-spline node with its position
  // and handles.
  if (const auto* node = dynamic_cast<const DX_BSplinePnt*>(&source))
    return DS_SafePtr<DX_BSplinePnt>::Create(*node);
  return DS_SafePtr<DX_BSplinePnt>::Create(source.Value());
}

template <>
DS_SafePtr<QXI_CornerBSplinePnt> CopyControlPoint<QXI_CornerBSplinePnt>(const DX_SmartPnt& source) {
  // Both plain B-spline nodes and corners pass this cast; the new corner takes their position and
  // handles.
  if (const auto* node = dynamic_cast<const DX_BSplinePnt*>(&source)) {
    return DS_SafePtr<QXI_CornerBSplinePnt>::Create(*node);
  }
  return DS_SafePtr<QXI_CornerBSplinePnt>::Create(source.Value());
}

template <>
DS_SafePtr<DX_CamPathPnt> CopyControlPoint<DX_CamPathPnt>(const DX_SmartPnt& source) {
  if (const auto* stop = dynamic_cast<const DX_CamPathPnt*>(&source))
    return DS_SafePtr<DX_CamPathPnt>::Create(*stop);
  // Any other kind of point keeps only its position; duration and zoom take their defaults of 5
  // seconds and 100 percent.
  return DS_SafePtr<DX_CamPathPnt>::Create(source.Value());
}
