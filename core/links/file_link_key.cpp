/*
 * Stores a link key as its wide-string name followed by its 64-bit id, reading and writing in the
 * same order, and makes fresh GUID-named keys.
 */
#include "core/links/file_link_key.h"

#include <objbase.h>

#include "core/archive/archive.h"
#include "core/text/guid_text.h"

void ReadFileLinkKey(DS_IOF_Archive& archive, FileLinkKey& key) {
  archive->ReadWString(key.name);
  archive->ReadInt64(key.id);
}

void WriteFileLinkKey(DS_IOF_Archive& archive, const FileLinkKey& key) {
  archive->WriteWString(key.name);
  archive->WriteInt64(key.id);
}

FileLinkKey MakeGuidNamedLinkKey() {
  GUID guid{};
  CoCreateGuid(&guid);
  return FileLinkKey{GuidToString(guid), 0};
}
