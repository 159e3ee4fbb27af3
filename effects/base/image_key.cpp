/*
 * Renew gives the key a fresh GUID, an empty name and a set flag; Load and Save use the same
 * order: GUID, wide-string name, flag.
 */
#include "effects/base/image_key.h"

#include <objbase.h>

#include "core/archive/archive.h"

void StoredImageKey::Renew() {
  CoCreateGuid(&guid);
  name.clear();
  flag = true;
}

void StoredImageKey::Load(DS_IOF_Archive& archive) {
  archive.ReadGuid(guid);
  archive->ReadWString(name);
  archive->ReadBool(flag);
}

void StoredImageKey::Save(DS_IOF_Archive& archive) const {
  archive.WriteGuid(guid);
  archive->WriteWString(name);
  archive->WriteBool(flag);
}
