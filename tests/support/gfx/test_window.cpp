/*
 * Registers one window class per process and creates borderless, untitled pop-up windows of it at
 * the screen's origin.
 */
#include "support/gfx/test_window.h"

namespace {

const wchar_t kClassName[] = L"SpTestDeviceWindow";

void RegisterOnce(HINSTANCE instance) {
  // A function-local static runs the registration on the first call only, however many windows are
  // made.
  static const bool registered = [instance] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    return RegisterClassW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

TestWindow::TestWindow(int width, int height) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterOnce(instance);
  window_ =
      CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
}

TestWindow::~TestWindow() {
  if (window_) DestroyWindow(window_);
}
