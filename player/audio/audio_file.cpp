#include "player/audio/audio_file.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "core/archive/archive.h"
#include "core/links/local_file.h"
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

// Creates a file that did not exist, "name.ext" first, then "name (2).ext" and so on, so
// that no file already in the folder is overwritten. The next number of each name is
// remembered, so that a copy costs one creation however many of that name were made.
// Invalid handle when none can be made.
HANDLE CreateOwnFile(const qxi_string& folder, const qxi_string& safeName, qxi_string& path) {
  // Enough for any folder that is not being flooded with names on purpose.
  constexpr int kTriesPerCopy = 1000;
  static std::map<qxi_string, unsigned int> nextNumbers;
  // Sounds opened ahead make their copies on the sound opener's thread.
  static std::mutex numbering;
  const std::lock_guard<std::mutex> lock(numbering);
  const qxi_string extension =
      safeName.rfind(L'.') == qxi_string::npos ? qxi_string() : safeName.substr(safeName.rfind(L'.'));
  const qxi_string stem = safeName.substr(0, safeName.size() - extension.size());
  unsigned int& next = nextNumbers.emplace(folder + safeName, 1u).first->second;
  for (int tries = 0; tries < kTriesPerCopy; ++tries) {
    const unsigned int n = next++;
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
  if (IsLocalFile(file.data.Name())) {
    file.data.ClearBytes();
    return;
  }
  WriteAudioCopy(file);
}

void WriteAudioCopy(DS_AudioFile& file) {
  if (file.data.Empty()) return;
  const qxi_string safeName = SafeFileName(file.data.Name());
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
