#pragma once
#include <d3d9.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "player/framework/device_framework.h"
#include "support/gfx/manual_clock.h"
#include "support/gfx/pixels.h"
#include "support/gfx/test_window.h"

// A real device under Wine on a hidden kWidth x kHeight window, made by DeviceFramework
// with the player's device choice and made current for the player's code. Frames run on an
// injected clock; hooks let a test draw, and make and free default-pool objects.
class DeviceFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 32;

  void SetUp() override;
  void TearDown() override;

  IDirect3DDevice9* device() const { return framework_->Device(); }
  DeviceFramework& framework() { return *framework_; }
  ManualClock& clock() { return clock_; }

  // One framework frame at `time`: frame move, frame render, present.
  void StepFrame(double time);
  // Lost then reset, as after a real device loss; false when Reset fails.
  bool ForceLostAndReset();

  Pixels BackBuffer() const { return ReadBackBuffer(device()); }

  // Run inside the framework's callbacks when set; dropped when the test ends, before the
  // device goes.
  std::function<void(double time)> onFrameMove;
  std::function<void(IDirect3DDevice9* device)> onFrameRender;
  std::function<void()> onDeviceLost;
  std::function<void()> onDeviceReset;

 private:
  ManualClock clock_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<DeviceFramework> framework_;
};
