/*
 * Builds a test archive over bytes either held in memory or written to a fresh temporary file, and
 * gives each parameterised test one archive per source mode.
 */
#include "support/test_archive.h"

#include <windows.h>

#include <fstream>

namespace {

std::wstring FreshTempPath() {
  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // With 0 as its number, GetTempFileNameW creates a unique empty file, which the write below then
  // truncates and fills.
  GetTempFileNameW(folder, L"arc", 0, path);
  return path;
}

}  // namespace

TestArchive::TestArchive(std::vector<uint8_t> bytes, SourceMode mode)
    : bytes_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))),
      archive_(std::make_unique<ResourceStream>(&buffer_)) {
  // Memory mode leaves path_ empty, which the destructor takes to mean there is no file to delete.
  if (mode == SourceMode::Memory) {
    buffer_.SetMemory(bytes_->data(), bytes_->size(), bytes_);
    return;
  }
  path_ = FreshTempPath();
  {
    std::ofstream out(path_.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_->data()), static_cast<std::streamsize>(bytes_->size()));
  }
  buffer_.OpenFile(path_);
}

TestArchive::~TestArchive() {
  if (path_.empty()) return;
  // The buffer lets go of the file before it is deleted, so its own handle does not hold the file
  // open.
  if (buffer_.IsFileOpen()) buffer_.Close();
  DeleteFileW(path_.c_str());
}

TestArchive& BothModesTest::Open(const std::vector<uint8_t>& bytes) {
  // Each call replaces the previous archive, so only the last one opened stays valid.
  archive_ = std::make_unique<TestArchive>(bytes, GetParam());
  return *archive_;
}

std::string SourceModeName(const ::testing::TestParamInfo<SourceMode>& info) {
  return info.param == SourceMode::File ? "File" : "Memory";
}
