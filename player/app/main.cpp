/*
 * Windows entry point: runs the player with this instance and returns its result.
 */
#include <windows.h>

#include "player/shell/player_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return RunPlayer(instance); }
