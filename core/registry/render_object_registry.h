#pragma once
#include <guiddef.h>

#include <map>

#include "core/text/guid_text.h"

class QXI_RenderObj;
class QXI_SmartTiming;

// The process-wide map from a persistent object's GUID to its live run-time object and
// that object's timing; timelines that follow another object find it here by GUID.
// It exists from static initialisation to exit; outside that time Get() is null and
// callers skip registration, lookup and removal.
class RenderObjectRegistry {
 public:
  static RenderObjectRegistry* Get();

  // Replaces any object stored under the same id.
  void Store(const GUID& id, QXI_RenderObj* object, QXI_SmartTiming* timing) {
    objects_[id] = {object, timing};
  }
  QXI_RenderObj* Find(const GUID& id) const {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.object;
  }
  QXI_SmartTiming* FindTiming(const GUID& id) const {
    const auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.timing;
  }
  void Remove(const GUID& id) { objects_.erase(id); }

 private:
  RenderObjectRegistry();
  ~RenderObjectRegistry();

  static RenderObjectRegistry instance_;

  struct Entry {
    QXI_RenderObj* object;
    QXI_SmartTiming* timing;
  };
  std::map<GUID, Entry, GuidLess> objects_;
};
