#pragma once
#include <windows.h>

#include <memory>

#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/shell/scene_player.h"

// What the whole program shares: its instance, the main thread's scene context, the main
// window and the one player. Built on first use; the player and its
// document are never torn down, only the device is released at the end.
struct AppRecord {
  AppRecord();

  HINSTANCE instance = nullptr;
  SceneContext sceneContext;
  std::unique_ptr<ViewCamera> camera;
  HWND window = nullptr;
  ScenePlayer* player = nullptr;
};

AppRecord& App();
