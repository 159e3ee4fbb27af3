#pragma once
#include <guiddef.h>

#include "core/text/qxi_string.h"

class DS_IOF_Archive;

// The key of an image the project stores by GUID (a mask, a bump map): the GUID, a name and
// a flag, stored in that order. A new key gets a fresh GUID.
struct StoredImageKey {
  StoredImageKey() { Renew(); }

  // A fresh GUID, an empty name and the flag set.
  void Renew();
  void Load(DS_IOF_Archive& archive);
  void Save(DS_IOF_Archive& archive) const;

  GUID guid{};
  qxi_string name;
  bool flag = true;
};
