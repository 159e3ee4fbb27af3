#include "player/shell/player_window.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>

#include "core/process/process_end.h"
#include "player/document/project_loader.h"
#include "player/render/device.h"
#include "player/shell/app_record.h"

namespace {

constexpr wchar_t kClassName[] = L"QXWManager";
constexpr wchar_t kBadProjectText[] = L"Cannot open file: Wrong file format.";
constexpr wchar_t kBadProjectCaption[] = L"Travisto";
// The exit code when start-up fails or an exception ends the message loop.
constexpr int kFailedExitCode = 1;
// Milliseconds a closed player may take to end; its own release takes under a second, a few
// on a loaded machine.
constexpr unsigned int kCloseDeadline = 5000;

// A string-table entry as a number; 0 when it is missing or not a number.
int ReadNumber(HINSTANCE instance, UINT id, wchar_t (&buffer)[260]) {
  LoadStringW(instance, id, buffer, 260);
  return static_cast<int>(wcstol(buffer, nullptr, 10));
}

POINT CursorInClient() {
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(App().window, &point);
  return point;
}

bool ProjectFileExists(const wchar_t* path) { return path && PathFileExistsW(path); }

}  // namespace

ClientSize FitToScreen(ClientSize size, int cxFull, int cyFull) {
  if (cxFull < size.width) {
    size.height = static_cast<int>(static_cast<float>(cxFull) * static_cast<float>(size.height) /
                                   static_cast<float>(size.width));
    size.width = cxFull;
  }
  if (cyFull < size.height) {
    size.width = static_cast<int>(static_cast<float>(cyFull) * static_cast<float>(size.width) /
                                  static_cast<float>(size.height));
    size.height = cyFull;
  }
  return size;
}

bool RegisterPlayerWindowClass(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = PlayerWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  return RegisterClassW(&windowClass) != 0;
}

bool InitPlayerWindow(HINSTANCE instance, const wchar_t* projectPath) {
  if (!RegisterPlayerWindowClass(instance)) return false;
  wchar_t buffer[260] = {};
  ClientSize size{0, 0};
  size.height = ReadNumber(instance, kHeightString, buffer);
  size.width = ReadNumber(instance, kWidthString, buffer);
  LoadStringW(instance, kTitleString, buffer, 260);
  // The fit divides by both: a table without a size cannot make a window.
  if (size.width <= 0 || size.height <= 0) return false;

  const int cxFull = GetSystemMetrics(SM_CXFULLSCREEN);
  const int cyFull = GetSystemMetrics(SM_CYFULLSCREEN);
  size = FitToScreen(size, cxFull, cyFull);
  HWND window = CreateWindowExW(0, kClassName, buffer, WS_SYSMENU, (cxFull - size.width) / 2,
                                (cyFull - size.height) / 2, size.width, size.height, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return false;
  // Grow the window by its frame so that the client area gets the size; it is not centred
  // again.
  RECT client{};
  GetClientRect(window, &client);
  SetWindowPos(window, nullptr, 0, 0, 2 * size.width - (client.right - client.left),
               2 * size.height - (client.bottom - client.top), SWP_NOMOVE | SWP_NOZORDER);
  return OpenProjectOrReport(instance, window, projectPath);
}

bool OpenProjectOrReport(HINSTANCE instance, HWND window, const wchar_t* projectPath) {
  App().instance = instance;
  App().window = window;
  try {
    return LoadAndShowProject(projectPath);
  } catch (...) {
    // Whatever the loader said, the user is told one thing.
    MessageBoxW(nullptr, kBadProjectText, kBadProjectCaption, MB_ICONHAND);
    return false;
  }
}

bool LoadAndShowProject(const wchar_t* projectPath) {
  AppRecord& app = App();
  ScenePlayer& player = *app.player;
  const bool exists = ProjectFileExists(projectPath);
  SceneContext::MakeCurrent(&app.sceneContext);
  if (!player.InitDevice(app.window, app.window, !exists)) return false;
  if (ProjectFileExists(projectPath)) {
    player.SetDocument(LoadProjectFile(qxi_string(projectPath)));
  } else {
    player.LoadEmbeddedProject(kEmbeddedProjectId);
  }
  player.SetRenderMode(1);
  player.SetVolume(100, false);
  ShowWindow(app.window, SW_SHOW);
  return true;
}

namespace {

LRESULT HandlePlayerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ScenePlayer* player = App().player;
  DS_SlideShow_Light* document = player ? player->Document() : nullptr;
  switch (message) {
    case WM_KEYDOWN:
      SendMessageW(App().window, WM_CLOSE, 0, 0);
      return 0;
    case WM_COMMAND:
      if (wParam == kCloseCommand) SendMessageW(App().window, WM_CLOSE, 0, 0);
      return 0;
    case WM_DESTROY:
      // The release's files go first (the music's and the sounds' copies) and the device last,
      // which may wait on the driver's locks for seconds on a loaded machine: the deadline
      // bounds how long a closed player can take to end.
      if (App().closeDeadline > 0) ArmExitDeadline(App().closeDeadline, 0);
      // The device and the music's threads go while their window still exists: released
      // after it, they work on a window the display has already dropped.
      if (player) player->Shutdown();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      if (player) player->RenderStep();
      return 1;
    }
    case WM_SETCURSOR: {
      const POINT point = CursorInClient();
      if (document && document->HitTest(point.x, point.y)) return 0;  // an object set the cursor
      break;
    }
    case WM_LBUTTONDOWN: {
      const POINT point = CursorInClient();
      if (document) document->Click(point.x, point.y);
      break;
    }
    case MusicGraph::kEventMessage:
      if (player && player->Music()) player->OnMediaEvent(player->Music()->GetEvent());
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An exception cannot cross the system's message dispatch (on the 32-bit build it would
  // end the process): it ends the message loop instead, with exit code 1.
  try {
    return HandlePlayerMessage(window, message, wParam, lParam);
  } catch (...) {
    PostQuitMessage(kFailedExitCode);
    return 0;
  }
}

int RunMessageLoop(ScenePlayer& player) {
  try {
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    while (message.message != WM_QUIT) {
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      } else {
        player.RenderStep();
        Sleep(10);
      }
    }
    // 0 after the window closed; the window procedure posts 1 when it met an exception.
    return static_cast<int>(message.wParam);
  } catch (...) {
    return kFailedExitCode;
  }
}

int RunPlayer(HINSTANCE instance) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const wchar_t* projectPath = arguments && count > 1 ? arguments[1] : nullptr;
  ScenePlayer& player = *App().player;
  App().closeDeadline = kCloseDeadline;
  const int exitCode = InitPlayerWindow(instance, projectPath) ? RunMessageLoop(player) : kFailedExitCode;
  // Already done when the window closed; not when start-up failed.
  player.Shutdown();
  LocalFree(arguments);
  return exitCode;
}
