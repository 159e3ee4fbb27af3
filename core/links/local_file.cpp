/*
 * Checks and reads linked project files through the Win32 file API: the path must pass
 * IsSafeProjectPath, the handle must be a disk file and the size must fit the limit before
 * anything is read. Bytes go into a separate vector that replaces the caller's only on success.
 */
#include "core/links/local_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "core/text/file_names.h"

namespace {

// An open handle, closed when it goes.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

bool IsLocalFile(const qxi_string& path) {
  if (!IsSafeProjectPath(path)) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ReadLocalFile(const qxi_string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
  if (!IsSafeProjectPath(path)) return false;
  // Without backup semantics a folder does not open.
  const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  // GetFileType rules out pipes and character devices, which can open like files but are not
  // FILE_TYPE_DISK.
  if (file.Get() == INVALID_HANDLE_VALUE || GetFileType(file.Get()) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      static_cast<uint64_t>(size.QuadPart) > maxBytes)
    return false;
  std::vector<uint8_t> read(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < read.size()) {
    // Each piece is at most 16 MiB, so its count fits a DWORD; a 40 MiB file takes three reads of
    // 16, 16 and 8 MiB.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(read.size() - done, 1u << 24));
    DWORD got = 0;
    // A read that yields zero bytes before the end fails the whole call instead of looping.
    if (!ReadFile(file.Get(), read.data() + done, chunk, &got, nullptr) || got == 0) return false;
    done += got;
  }
  bytes = std::move(read);
  return true;
}
