/*
 * Player entry point: registers every class, runs the player window, and hands its result to
 * EndProcess.
 */
#include <windows.h>

#include "app/all_classes.h"
#include "core/process/process_end.h"
#include "player/shell/player_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  RegisterAllClasses();
  EndProcess(RunPlayer(instance));
}
