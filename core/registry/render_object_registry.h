#pragma once
#include <guiddef.h>

#include <map>

#include "core/text/guid_text.h"

class QXI_RenderObj;

// The process-wide map from a persistent object's GUID to its live run-time object.
// It exists from static initialisation to exit; outside that time Get() is null and
// callers skip registration, lookup and removal.
class RenderObjectRegistry {
 public:
  static RenderObjectRegistry* Get();

  // Replaces any object stored under the same id.
  void Store(const GUID& id, QXI_RenderObj* object) { objects_[id] = object; }
  QXI_RenderObj* Find(const GUID& id) const {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
  }
  void Remove(const GUID& id) { objects_.erase(id); }

 private:
  RenderObjectRegistry();
  ~RenderObjectRegistry();

  static RenderObjectRegistry instance_;

  std::map<GUID, QXI_RenderObj*, GuidLess> objects_;
};
