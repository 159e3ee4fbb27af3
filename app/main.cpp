#include <windows.h>

#include "app/all_classes.h"
#include "player/shell/player_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  RegisterAllClasses();
  return RunPlayer(instance);
}
