#pragma once
#include <string>

// The running test program's folder, with its trailing backslash.
std::wstring ProgramFolder();

// A fresh empty folder under the temporary folder, removed with its files afterwards.
// Files of modules that stay mapped until the process ends cannot go and are left behind.
class ScratchFolder {
 public:
  // `prefix` keeps the folders of different tests apart.
  explicit ScratchFolder(const std::wstring& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // With its trailing backslash.
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};
