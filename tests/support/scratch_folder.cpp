#include "support/scratch_folder.h"

#include <windows.h>

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const std::wstring text(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

namespace {

// Removes `path`'s files and the folder itself.
void RemoveFolder(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do DeleteFileW((path + found.cFileName).c_str());
    while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::wstring& prefix) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  path_ = std::wstring(temp) + prefix + std::to_wstring(GetCurrentProcessId()) + L"\\";
  // Process ids come round again: what a run that was killed left under this name goes.
  RemoveFolder(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveFolder(path_); }
