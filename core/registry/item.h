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

// Common base of the items read through the item registry (tree and node-system nodes,
// effects, physics, motion laws, emit geometry).
class QXI_IOF_Item : public DS_IOF_Item {
 public:
  // Reads a tagged item and keeps it only when it is a T: an item of another class is
  // freed and null returned.
  template <class T = QXI_IOF_Item>
  static std::unique_ptr<T> ReadByClassName(DS_IOF_Archive& archive);
};
