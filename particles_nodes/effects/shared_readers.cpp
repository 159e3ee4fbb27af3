/*
 * Implements the shared-parameter readers. Each one routes through Shared before reading, so the
 * load always lands in the object the pointer holds.
 */
#include "particles_nodes/effects/shared_readers.h"

#include "core/params/param_archive.h"

namespace {

template <class T>
T& Shared(DS_SafePtr<T>& param) {
  // Only an empty pointer gets a new object; one already held is reused in place.
  if (!param) param = DS_SafePtr<T>::Create();
  return *param;
}

}  // namespace

void ReadSharedModeScaledParams(DS_IOF_Archive& archive, DS_SafePtr<ModeScaledParams>& param) {
  Shared(param).Load(archive);
}

void ReadSharedSpreadParam(DS_IOF_Archive& archive, DS_SafePtr<SpreadFloatParam>& param) {
  Shared(param).Load(archive);
}

void ReadSharedAngleSpreadParam(DS_IOF_Archive& archive, DS_SafePtr<AngleSpreadParam>& param) {
  Shared(param).Load(archive);
}

void ReadSharedModeParam(DS_IOF_Archive& archive, DS_SafePtr<MediaParamT<int>>& param) {
  archive->ReadInt(Shared(param).Value());
}

void ReadSharedIntParam(DS_IOF_Archive& archive, DS_SafePtr<MediaParamTB<int>>& param) {
  archive->ReadInt(Shared(param).Value());
}

// These two read through LoadParam, which matches the SaveParam calls that write such parameters
// in Save.
void ReadSharedScaledParam(DS_IOF_Archive& archive, DS_SafePtr<UINTSclaleTo<float>>& param) {
  LoadParam(archive, Shared(param));
}

void ReadSharedAngleParam(DS_IOF_Archive& archive, DS_SafePtr<QXI_SmartAngle>& param) {
  LoadParam(archive, Shared(param));
}

void ReadSharedColorSource(DS_IOF_Archive& archive, DS_SafePtr<ColorSource>& param) {
  Shared(param).Load(archive);
}
