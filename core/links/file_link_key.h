#pragma once
#include <cstdint>

#include "core/text/qxi_string.h"

class DS_IOF_Archive;

// The stored form of every link: a file path, a module file name or a GUID text, and an id
// whose meaning depends on how the link was made (see DS_FileLink3).
struct FileLinkKey {
  qxi_string name;
  int64_t id = 0;
};

inline bool operator==(const FileLinkKey& a, const FileLinkKey& b) {
  return a.id == b.id && a.name == b.name;
}
inline bool operator!=(const FileLinkKey& a, const FileLinkKey& b) { return !(a == b); }

// The name, then the 64-bit id.
void ReadFileLinkKey(DS_IOF_Archive& archive, FileLinkKey& key);
void WriteFileLinkKey(DS_IOF_Archive& archive, const FileLinkKey& key);

// A key that names no file: a fresh GUID in braced text, id 0. Images the program makes
// itself are named this way.
FileLinkKey MakeGuidNamedLinkKey();
