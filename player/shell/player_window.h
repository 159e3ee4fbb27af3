#pragma once
#include <windows.h>

class ScenePlayer;

// The program's shell: the main window, the start-up that opens the project, the message
// loop with its idle frames and the window procedure.

// The string-table entries the window is made from.
constexpr UINT kTitleString = 6;
constexpr UINT kWidthString = 7;
constexpr UINT kHeightString = 8;
// The project stored in the program itself, played when no project file is named.
constexpr unsigned int kEmbeddedProjectId = 107;
// The menu command that closes the player, as any key does.
constexpr WPARAM kCloseCommand = 40001;

struct ClientSize {
  int width;
  int height;
};

// Shrinks width x height to fit a cxFull x cyFull screen, keeping the aspect ratio (first
// the width, then the height, truncating); a size equal to the screen stays.
ClientSize FitToScreen(ClientSize size, int cxFull, int cyFull);

// Registers the window class, makes the window (hidden, client area from the string table,
// centred), then opens the project. False on any failure; a string-table size of 0 is one.
bool InitPlayerWindow(HINSTANCE instance, const wchar_t* projectPath);
bool RegisterPlayerWindowClass(HINSTANCE instance);
// Never lets an exception out: a project that cannot be read shows the one message box.
bool OpenProjectOrReport(HINSTANCE instance, HWND window, const wchar_t* projectPath);
// An existing project file plays full screen; otherwise the embedded project in the window.
bool LoadAndShowProject(const wchar_t* projectPath);
// No exception leaves it: one ends the message loop with exit code 1.
LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Dispatches messages, running one frame of `player` whenever none waits, until the quit
// message. Its exit code: the quit message's (0 after the window closed), or 1 when an
// exception reached the loop or the window procedure.
int RunMessageLoop(ScenePlayer& player);

// The whole program once every class is registered: start-up, message loop, device
// release. The exit code: 0 after the quit message, 1 when start-up fails or an exception
// reaches the loop. Once the window is destroyed the process ends within a few seconds,
// however long the release waits (AppRecord::closeDeadline).
int RunPlayer(HINSTANCE instance);
