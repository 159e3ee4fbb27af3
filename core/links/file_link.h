#pragma once
#include <cstdint>

#include "core/links/file_link_key.h"
#include "core/params/media_param_t.h"
#include "core/text/qxi_string.h"

class DS_IOF_Archive;
class StoredResource;

// An animatable link to a resource: a name and an id (FileLinkKey). The id means, by how the
// link was made: a resource number in the module the name gives, a file's modification
// time, a running number for a stored resource's name, or nothing (0).
class DS_FileLink3 : public MediaParamTB<FileLinkKey> {
 public:
  DS_FileLink3() = default;
  // A file: the id is its modification time in seconds since 1970, 0 when it does not exist
  // or its path is refused by IsSafeProjectPath (it is then not looked at).
  explicit DS_FileLink3(const qxi_string& path);
  // Resource `id` of the module file `moduleName`.
  DS_FileLink3(int32_t id, const qxi_string& moduleName);
  explicit DS_FileLink3(const FileLinkKey& key) : MediaParamTB<FileLinkKey>(key) {}
  // A module resource by its module name and number; a record with resource id 0 by its own
  // name and the next value of a process-wide running number, starting at 0.
  explicit DS_FileLink3(const StoredResource& record);

  // The name's extension, lower-cased, with its point: ".dll", ".gif".
  qxi_string GetExtension() const;
  // The name's file-name part; a bare name is its own file name.
  qxi_string GetFileName() const;
  qxi_string GetPath() const { return Value().name; }
};

// A link to an effect; the type tells the resource manager what the link names.
class DS_HLSLEffectFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

// A link to a mesh in the X format.
class DS_MeshFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
};

// Reads the stored key straight into the link, telling no control.
void ReadFileLink(DS_IOF_Archive& archive, DS_FileLink3& link);
