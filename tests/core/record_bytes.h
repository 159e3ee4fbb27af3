#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "support/writing_stream.h"

// The bytes that `save(archive)` writes: for records that are stored inside their owner's
// block rather than as items of their own.
template <class Save>
std::vector<uint8_t> WrittenBytes(Save&& save) {
  ArchiveWriter out;
  DS_IOF_Archive archive(std::make_unique<WritingStream>(out));
  save(archive);
  return out.bytes();
}
