#include "player/shell/app_record.h"

#include "core/registry/thread_slots.h"

AppRecord::AppRecord() : camera(std::make_unique<ViewCamera>()), player(new ScenePlayer()) {
  sceneContext.SetCamera(camera.get());
}

AppRecord& App() {
  // The slot exists before the record, so it is still there when the record's context,
  // going at exit, lets go of it.
  CurrentSceneContextSlot();
  static AppRecord app;
  return app;
}
