#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/archive.h"
#include "core/archive/resource_buffer.h"
#include "support/archive_writer.h"

// Where a test archive's bytes come from: a file on disk or a block in memory.
enum class SourceMode { File, Memory };

// An archive reading the given bytes in the given mode; owns everything it needs. In memory
// mode the bytes are the block's keeper, so records read from them refer to them in place
// and keep them for as long as they live.
class TestArchive {
 public:
  TestArchive(std::vector<uint8_t> bytes, SourceMode mode);
  ~TestArchive();
  TestArchive(const TestArchive&) = delete;
  TestArchive& operator=(const TestArchive&) = delete;

  DS_IOF_Archive& archive() { return archive_; }
  DS_IOF_Virtual& stream() { return archive_.Stream(); }
  ResourceBuffer& buffer() { return buffer_; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  std::wstring path_;
  ResourceBuffer buffer_;
  DS_IOF_Archive archive_;
};

// Base of read tests that run once per source mode from the same bytes:
//   TEST_P(MyTest, Case) { auto& a = Open(ArchiveWriter().Int(1)); ... }
//   INSTANTIATE_BOTH_MODES(MyTest);
class BothModesTest : public ::testing::TestWithParam<SourceMode> {
 protected:
  TestArchive& Open(const ArchiveWriter& writer) { return Open(writer.bytes()); }
  TestArchive& Open(const std::vector<uint8_t>& bytes);

 private:
  std::unique_ptr<TestArchive> archive_;
};

std::string SourceModeName(const ::testing::TestParamInfo<SourceMode>& info);

#define INSTANTIATE_BOTH_MODES(Suite)                                                                 \
  INSTANTIATE_TEST_SUITE_P(BothModes, Suite, ::testing::Values(SourceMode::File, SourceMode::Memory), \
                           SourceModeName)
