#pragma once
#include <guiddef.h>

#include "core/archive/archive.h"
#include "core/params/media_param_t.h"
#include "core/text/qxi_string.h"

// A parameter is stored as its bare value, read with the stream operation of its type; the
// owner's record fixes the order. Colours are stored as 4-byte integers.
void ReadParamValue(DS_IOF_Archive& archive, int& value);
void ReadParamValue(DS_IOF_Archive& archive, unsigned int& value);
void ReadParamValue(DS_IOF_Archive& archive, unsigned long& value);
void ReadParamValue(DS_IOF_Archive& archive, float& value);
void ReadParamValue(DS_IOF_Archive& archive, qxi_string& value);
void ReadParamValue(DS_IOF_Archive& archive, GUID& value);

// Reads a stored value and applies it by the set rule with no source, so every control
// runs once when it differs from the current value and none runs when it is equal. A
// stream that has ended leaves the parameter as it is.
template <class T>
void LoadParam(DS_IOF_Archive& archive, MediaParamTB<T>& param) {
  T value = param.Value();
  ReadParamValue(archive, value);
  param.Set(value);
}
