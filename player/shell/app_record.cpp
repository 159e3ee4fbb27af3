#include "player/shell/app_record.h"

AppRecord::AppRecord() : camera(std::make_unique<ViewCamera>()), player(new ScenePlayer()) {
  sceneContext.SetCamera(camera.get());
}

AppRecord& App() {
  static AppRecord app;
  return app;
}
