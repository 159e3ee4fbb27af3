#pragma once
#include <memory>

class DS_IOF_Archive;

// Base of every persistent class. Each class also has a Load(archive, version) body,
// which its reader and its subclasses' Load bodies call.
class DS_IOF_Item {
 public:
  virtual ~DS_IOF_Item() = default;
  virtual bool Save(DS_IOF_Archive& archive) = 0;
};
