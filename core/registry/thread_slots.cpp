/*
 * Makes each thread slot on first use, so its TLS index is allocated once.
 */
#include "core/registry/thread_slots.h"

ThreadSlot<SceneContext>& CurrentSceneContextSlot() {
  static ThreadSlot<SceneContext> slot;
  return slot;
}

ThreadSlot<DS_DocResManager>& CurrentDocResourcesSlot() {
  static ThreadSlot<DS_DocResManager> slot;
  return slot;
}
