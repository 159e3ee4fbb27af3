/*
 * Writes and reads counted lists as an int count followed by 4-byte elements, with each read
 * bounded through ReadCounted by what the stream can still hold.
 */
#include "core/params/param_vectors.h"

#include "core/archive/archive.h"

void WriteUIntParamVector(DS_IOF_Archive& archive, const UIntParamVector& params) {
  archive->WriteInt(static_cast<int>(params.size()));
  for (const std::unique_ptr<MediaParamT<unsigned int>>& param : params) archive->WriteUInt(param->Value());
}

void ReadUIntParamVector(DS_IOF_Archive& archive, UIntParamVector& params) {
  params.clear();
  int count = 0;
  archive->ReadInt(count);
  ReadCounted(archive.Stream(), count, 4, [&](int64_t) {
    unsigned int value = 0;
    archive->ReadUInt(value);
    // An element read after the stream has ended is dropped, so a short stream never adds a
    // parameter holding the zero it started with.
    if (!archive->Ended()) params.push_back(std::make_unique<MediaParamT<unsigned int>>(value));
  });
}

void ReadFloatVector(DS_IOF_Archive& archive, std::vector<float>& floats) {
  floats.clear();
  int count = 0;
  archive->ReadInt(count);
  ReadCounted(archive.Stream(), count, 4, [&](int64_t) {
    float value = 0;
    archive->ReadFloat(value);
    if (!archive->Ended()) floats.push_back(value);
  });
}
