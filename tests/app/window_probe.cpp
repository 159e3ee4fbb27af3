// Looks at the running player from inside the same Wine session, for player_e2e.py:
//   window_probe client       prints the player window's client width and height, its
//                             client area's top left corner on the screen, the window's
//                             own top left corner, and the full-screen client area's size
//                             (SM_CXFULLSCREEN, SM_CYFULLSCREEN)
//   window_probe key          presses a key that types no character in the player window
//   window_probe messagebox   prints the number of message boxes captioned "Travisto" and
//                             the first one's text, then dismisses it
//   window_probe close        sends WM_CLOSE to the player window and to its message boxes
//                             at once, as the system does when a user closes them
// key and close print the moment they posted, in seconds since 1970 on the host's clock, for
// a caller that times the player's end from it.
// Each but close waits up to two minutes for its window; exit code 1 when none came. A path after
// the command takes what it prints instead of the output, whole once the probe has ended
// (the output reaches the caller through copies that may still run after the probe ends).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kPlayerClass[] = L"QXWManager";
constexpr wchar_t kMessageBoxClass[] = L"#32770";
constexpr wchar_t kCaption[] = L"Travisto";

// Up to two minutes: a loaded machine may take that long to start the player.
HWND WaitForWindow(const wchar_t* windowClass, const wchar_t* title) {
  for (int i = 0; i < 1200; ++i) {
    HWND window = FindWindowW(windowClass, title);
    if (window && IsWindowVisible(window)) return window;
    Sleep(100);
  }
  return nullptr;
}

BOOL CALLBACK CountBox(HWND window, LPARAM count) {
  wchar_t name[64] = {};
  wchar_t caption[64] = {};
  GetClassNameW(window, name, 64);
  GetWindowTextW(window, caption, 64);
  if (wcscmp(name, kMessageBoxClass) == 0 && wcscmp(caption, kCaption) == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

BOOL CALLBACK CloseWindows(HWND window, LPARAM closed) {
  wchar_t name[64] = {};
  wchar_t caption[64] = {};
  GetClassNameW(window, name, 64);
  GetWindowTextW(window, caption, 64);
  if (wcscmp(name, kPlayerClass) == 0 ||
      (wcscmp(name, kMessageBoxClass) == 0 && wcscmp(caption, kCaption) == 0)) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    ++*reinterpret_cast<int*>(closed);
  }
  return TRUE;
}

void PrintNow(FILE* answer) {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr ULONGLONG kTicksBefore1970 = 116444736000000000ULL;  // 100-ns ticks from 1601
  std::fprintf(answer, "%.3f\n", static_cast<double>(ticks - kTicksBefore1970) / 1e7);
}

BOOL CALLBACK FindText(HWND child, LPARAM text) {
  wchar_t name[64] = {};
  wchar_t buffer[256] = {};
  GetClassNameW(child, name, 64);
  GetWindowTextW(child, buffer, 256);
  if (_wcsicmp(name, L"Static") == 0 && buffer[0]) {
    *reinterpret_cast<std::wstring*>(text) = buffer;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  FILE* answer = argc > 2 ? _wfopen(argv[2], L"w") : stdout;
  if (!answer) return 2;
  struct Close {
    FILE* file;
    ~Close() {
      if (file != stdout) std::fclose(file);
    }
  } close{answer};
  if (command == L"client" || command == L"key") {
    HWND window = WaitForWindow(kPlayerClass, nullptr);
    if (!window) return 1;
    if (command == L"key") {
      PostMessageW(window, WM_KEYDOWN, VK_SHIFT, 0);
      PrintNow(answer);
      return 0;
    }
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT frame{};
    GetWindowRect(window, &frame);
    std::fprintf(answer, "%ld %ld %ld %ld %ld %ld %d %d\n", client.right - client.left,
                 client.bottom - client.top, origin.x, origin.y, frame.left, frame.top,
                 GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
    return 0;
  }
  if (command == L"messagebox") {
    HWND box = WaitForWindow(kMessageBoxClass, kCaption);
    if (!box) return 1;
    Sleep(500);  // a second box would have come by now
    int count = 0;
    EnumWindows(CountBox, reinterpret_cast<LPARAM>(&count));
    std::wstring text;
    EnumChildWindows(box, FindText, reinterpret_cast<LPARAM>(&text));
    std::fprintf(answer, "%d\n%ls\n", count, text.c_str());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (command == L"close") {
    int closed = 0;
    EnumWindows(CloseWindows, reinterpret_cast<LPARAM>(&closed));
    if (closed == 0) return 1;
    PrintNow(answer);
    return 0;
  }
  std::fprintf(stderr, "usage: window_probe client|key|messagebox|close [ANSWER]\n");
  return 2;
}
