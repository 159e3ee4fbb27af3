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
  // The program's bound on its own end, in milliseconds: once its window is destroyed, the
  // process ends at the latest that long after, with exit code 0, whatever a release waits
  // on. 0 (none) until the program sets it.
  unsigned int closeDeadline = 0;
};

AppRecord& App();
