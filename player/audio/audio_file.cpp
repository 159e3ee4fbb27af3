#include "player/audio/audio_file.h"

#include <shlwapi.h>
#include <windows.h>

#include <string>

#include "core/archive/archive.h"
#include "core/params/param_archive.h"
#include "core/text/file_names.h"

DS_AudioFile::DS_AudioFile() = default;

DS_AudioFile::~DS_AudioFile() {
  if (!writtenCopy_.empty()) DeleteFileW(writtenCopy_.c_str());
}

bool DS_AudioFile::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_AudioFile", kVersion);
  archive->WriteWString(name);
  archive->WriteNamedBuffer(data);
  archive->WriteUInt(volumeScale.Value());
  return true;
}

void DS_AudioFile::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadWString(name);
  archive->ReadNamedBuffer(data);
  if (version > 1) LoadParam(archive, volumeScale);
}

std::unique_ptr<DS_AudioFile> ReadAudioFile(DS_IOF_Archive& archive) {
  const int version = archive.ReadParentVersion();
  auto file = std::make_unique<DS_AudioFile>();
  file->Load(archive, version);
  return file;
}

namespace {

// A file, not a folder, at a local path; network and device paths are never probed.
bool IsLocalFile(const qxi_string& path) {
  if (path.empty() || IsNetworkOrDevicePath(path) || !PathFileExistsW(path.c_str())) return false;
  return (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Creates a file that did not exist, "name.ext" first, then "name (2).ext" and so on, so
// that no file already in the folder is overwritten. Invalid handle when none can be made.
HANDLE CreateOwnFile(const qxi_string& folder, const qxi_string& safeName, qxi_string& path) {
  const qxi_string extension =
      safeName.rfind(L'.') == qxi_string::npos ? qxi_string() : safeName.substr(safeName.rfind(L'.'));
  const qxi_string stem = safeName.substr(0, safeName.size() - extension.size());
  for (int n = 1; n <= 1000; ++n) {
    path = folder + stem + (n == 1 ? qxi_string() : L" (" + std::to_wstring(n) + L")") + extension;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  path.clear();
  return INVALID_HANDLE_VALUE;
}

}  // namespace

void ExtractAudioToTempFile(DS_AudioFile& file) {
  if (file.data.Empty()) return;
  const qxi_string& stored = file.data.Name();
  if (IsLocalFile(stored)) {
    file.data.ClearBytes();
    return;
  }
  const qxi_string safeName = SafeFileName(stored);
  if (safeName.empty()) return;
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return;
  qxi_string target;
  HANDLE out = CreateOwnFile(folder, safeName, target);
  if (out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const bool ok =
      WriteFile(out, file.data.Bytes(), file.data.Size(), &written, nullptr) && written == file.data.Size();
  CloseHandle(out);
  if (!ok) {
    DeleteFileW(target.c_str());
    return;
  }
  if (!file.writtenCopy_.empty()) DeleteFileW(file.writtenCopy_.c_str());
  file.writtenCopy_ = target;
  file.data.SetName(target);
}
