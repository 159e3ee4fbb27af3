#pragma once
#include "core/archive/archive.h"
#include "core/params/media_param_t.h"

// A block version that is read and not used.
inline void SkipBlockVersion(DS_IOF_Archive& archive) {
  int version = 0;
  archive->ReadInt(version);
}

// An integer stored straight into the parameter, without notice.
inline void LoadDirect(DS_IOF_Archive& archive, MediaParamT<int>& param) { archive->ReadInt(param.Value()); }
