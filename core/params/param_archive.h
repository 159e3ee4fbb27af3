#pragma once
#include <guiddef.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/archive/archive.h"
#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "core/text/qxi_string.h"

// A parameter is stored as its bare value, read with the stream operation of its type; the
// owner's record fixes the order. Colours are stored as 4-byte integers.
void ReadParamValue(DS_IOF_Archive& archive, int& value);
void ReadParamValue(DS_IOF_Archive& archive, unsigned int& value);
void ReadParamValue(DS_IOF_Archive& archive, unsigned long& value);
void ReadParamValue(DS_IOF_Archive& archive, float& value);
void ReadParamValue(DS_IOF_Archive& archive, qxi_string& value);
void ReadParamValue(DS_IOF_Archive& archive, GUID& value);
// A pair is its first value, then its second.
template <class A, class B>
void ReadParamValue(DS_IOF_Archive& archive, std::pair<A, B>& value) {
  ReadParamValue(archive, value.first);
  ReadParamValue(archive, value.second);
}

void WriteParamValue(DS_IOF_Archive& archive, unsigned int value);
void WriteParamValue(DS_IOF_Archive& archive, unsigned long value);
void WriteParamValue(DS_IOF_Archive& archive, float value);
// A shared item is stored as its whole tagged block.
template <class X>
void WriteParamValue(DS_IOF_Archive& archive, const DS_SafePtr<X>& item) {
  item->Save(archive);
}
template <class A, class B>
void WriteParamValue(DS_IOF_Archive& archive, const std::pair<A, B>& value) {
  WriteParamValue(archive, value.first);
  WriteParamValue(archive, value.second);
}

// Integer fields that records store with the long operations; a stream that has ended
// leaves the value as it is.
void ReadLongValue(DS_IOF_Archive& archive, int& value);

// Reads a stored value and applies it by the set rule with no source, so every control
// runs once when it differs from the current value and none runs when it is equal. A
// stream that has ended leaves the parameter as it is.
template <class T>
void LoadParam(DS_IOF_Archive& archive, MediaParamTB<T>& param) {
  T value = param.Value();
  ReadParamValue(archive, value);
  param.Set(value);
}

template <class T>
void SaveParam(DS_IOF_Archive& archive, const MediaParamTB<T>& param) {
  WriteParamValue(archive, param.Value());
}

// A counted list: an int count, then each element; appended to `values`. A count of 0 or
// below reads nothing more; one larger than what remains ends the stream. `bytesEach` is
// the least an element takes.
template <class T>
void ReadCountedVector(DS_IOF_Archive& archive, std::vector<T>& values, uint64_t bytesEach) {
  int count = 0;
  archive->ReadInt(count);
  ReadCounted(archive.Stream(), count, bytesEach, [&](int64_t) {
    T value{};
    ReadParamValue(archive, value);
    if (!archive->Ended()) values.push_back(value);
  });
}

template <class T>
void ReadDwordVector(DS_IOF_Archive& archive, std::vector<T>& values) {
  static_assert(sizeof(T) == 4, "four-byte elements");
  ReadCountedVector(archive, values, 4);
}

template <class A, class B>
void ReadPairVector(DS_IOF_Archive& archive, std::vector<std::pair<A, B>>& values) {
  static_assert(sizeof(A) == 4 && sizeof(B) == 4, "pairs of four-byte values");
  ReadCountedVector(archive, values, 8);
}

// The count (int), then each element.
template <class T>
void WriteCountedVector(DS_IOF_Archive& archive, const std::vector<T>& values) {
  archive->WriteInt(static_cast<int>(values.size()));
  for (const T& value : values) WriteParamValue(archive, value);
}
