#pragma once
#include <windows.h>

// A hidden pop-up window whose client area is exactly width x height: a device window for
// tests. Its procedure is the default one.
class TestWindow {
 public:
  TestWindow(int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};
