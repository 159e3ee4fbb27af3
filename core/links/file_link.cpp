#include "core/links/file_link.h"

#include <sys/stat.h>

#include "core/archive/records.h"
#include "core/text/file_names.h"

namespace {

// A path that IsSafeProjectPath refuses is not looked at, as if it named no file.
int64_t FileModificationTime(const qxi_string& path) {
  struct _stat64 status;
  if (!IsSafeProjectPath(path) || _wstat64(path.c_str(), &status) != 0) return 0;
  return static_cast<int64_t>(status.st_mtime);
}

// Tells apart links to stored resources that have a name but no number.
int64_t NextRunningNumber() {
  static int64_t next = 0;
  return next++;
}

FileLinkKey KeyOf(const StoredResource& record) {
  if (record.ResourceId() != 0)
    return FileLinkKey{record.ModuleName(), static_cast<int64_t>(record.ResourceId())};
  return FileLinkKey{record.Name(), NextRunningNumber()};
}

}  // namespace

DS_FileLink3::DS_FileLink3(const qxi_string& path)
    : MediaParamTB<FileLinkKey>(FileLinkKey{path, FileModificationTime(path)}) {}

DS_FileLink3::DS_FileLink3(int32_t id, const qxi_string& moduleName)
    : MediaParamTB<FileLinkKey>(FileLinkKey{moduleName, id}) {}

DS_FileLink3::DS_FileLink3(const StoredResource& record) : MediaParamTB<FileLinkKey>(KeyOf(record)) {}

qxi_string DS_FileLink3::GetExtension() const { return GetPathExtension(Value().name); }

qxi_string DS_FileLink3::GetFileName() const { return FileNamePart(Value().name); }

void ReadFileLink(DS_IOF_Archive& archive, DS_FileLink3& link) { ReadFileLinkKey(archive, link.Value()); }
