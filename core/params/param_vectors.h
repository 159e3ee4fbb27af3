#pragma once
#include <memory>
#include <vector>

#include "core/params/media_param_t.h"

class DS_IOF_Archive;

// Counted lists of the tree systems' records. Parameters are held by pointer: each keeps
// controls that point back at it, so they must never move.
using UIntParamVector = std::vector<std::unique_ptr<MediaParamT<unsigned int>>>;

// The int count, then each parameter's unsigned value.
void WriteUIntParamVector(DS_IOF_Archive& archive, const UIntParamVector& params);
// Drops the current entries, then reads an int count and one new parameter per value. A
// count larger than what can follow ends the stream and leaves the list empty.
void ReadUIntParamVector(DS_IOF_Archive& archive, UIntParamVector& params);
// Clears `floats`, then reads an int count and that many floats, bounded the same way.
void ReadFloatVector(DS_IOF_Archive& archive, std::vector<float>& floats);
