#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/archive_writer.h"
#include "support/gfx/dds_image.h"
#include "support/gfx/device_fixture.h"
#include "support/test_archive.h"

// Document tests that need a device and read their bytes in both source modes.
class DeviceBothModesTest : public DeviceFixture, public ::testing::WithParamInterface<SourceMode> {
 protected:
  TestArchive& Open(const ArchiveWriter& writer) {
    archive_ = std::make_unique<TestArchive>(writer.bytes(), GetParam());
    return *archive_;
  }

 private:
  std::unique_ptr<TestArchive> archive_;
};

// An image file of one colour.
inline std::vector<uint8_t> SolidDds(uint32_t width, uint32_t height, uint32_t argb) {
  return MakeDdsImage(width, height, std::vector<uint32_t>(width * height, argb));
}

// One stored record: resource id, module name, named buffer.
struct RecordBytes {
  uint32_t resourceId;
  std::wstring module;
  std::wstring name;
  std::vector<uint8_t> bytes;
};

// The parts of the document's stored form.
inline ArchiveWriter& RecordListEntry(ArchiveWriter& w, const std::wstring& name, int64_t id,
                                      const std::vector<RecordBytes>& records) {
  w.WString(name).Int64(id).Int(static_cast<int32_t>(records.size()));
  for (const RecordBytes& r : records) w.StoredResource(r.resourceId, r.module, r.name, r.bytes);
  return w;
}

inline ArchiveWriter& DelayEntry(ArchiveWriter& w, const std::wstring& name, int64_t id,
                                 const std::vector<float>& delays) {
  w.WString(name).Int64(id).Int(static_cast<int32_t>(delays.size()));
  for (float d : delays) w.Float(d);
  return w;
}

struct FrameBytes {
  std::vector<uint8_t> bytes;
  float delay;
};

// A frame list as archives and the stored frames hold it: count, then long, size, bytes,
// delay per frame.
inline ArchiveWriter& FrameList(ArchiveWriter& w, const std::vector<FrameBytes>& frames) {
  w.Int(static_cast<int32_t>(frames.size()));
  for (const FrameBytes& f : frames)
    w.Long(1).Int(static_cast<int32_t>(f.bytes.size())).Bytes(f.bytes).Float(f.delay);
  return w;
}

// A ":QXI:" image archive.
inline std::vector<uint8_t> ImageArchive(const std::vector<FrameBytes>& frames,
                                         const std::wstring& tag = L"IMG") {
  ArchiveWriter w;
  w.Raw(":QXI:", 5).WString(tag);
  return FrameList(w, frames).bytes();
}
