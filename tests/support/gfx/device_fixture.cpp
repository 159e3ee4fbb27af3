/*
 * SetUp makes the window, then a framework whose callbacks make each new or reset device current
 * and forward to the test's hooks, then the device. TearDown clears the hooks and frees things in
 * the reverse order.
 */
#include "support/gfx/device_fixture.h"

#include "player/render/device.h"
#include "player/shell/device_requirements.h"

void DeviceFixture::SetUp() {
  window_ = std::make_unique<TestWindow>(kWidth, kHeight);
  ASSERT_NE(window_->handle(), nullptr);
  framework_ = std::make_unique<DeviceFramework>();

  FrameworkCallbacks callbacks;
  callbacks.isDeviceAcceptable = IsDeviceAcceptable;
  callbacks.modifyDeviceSettings = ModifyDeviceSettings;
  // Only makes the device current; it captures nothing, so no hook runs at creation.
  callbacks.deviceCreated = [](IDirect3DDevice9* device, const D3DSURFACE_DESC&) {
    SetCurrentDevice(device);
    return S_OK;
  };
  // The reset device is made current before onDeviceReset runs, so the hook's player code sees the
  // new device.
  callbacks.deviceReset = [this](IDirect3DDevice9* device, const D3DSURFACE_DESC&) {
    SetCurrentDevice(device);
    if (onDeviceReset) onDeviceReset();
    return S_OK;
  };
  callbacks.deviceLost = [this] {
    if (onDeviceLost) onDeviceLost();
  };
  callbacks.frameMove = [this](double time, float) {
    if (onFrameMove) onFrameMove(time);
  };
  callbacks.frameRender = [this](IDirect3DDevice9* device, double, float) {
    if (onFrameRender) onFrameRender(device);
  };
  framework_->SetCallbacks(std::move(callbacks));
  framework_->SetClock(&clock_);

  ASSERT_TRUE(framework_->Init());
  ASSERT_TRUE(framework_->SetWindow(window_->handle(), window_->handle(), window_->handle()));
  ASSERT_TRUE(framework_->CreateDevice(true));
}

void DeviceFixture::TearDown() {
  // The hooks may refer to the test's locals, which are gone by now.
  onFrameMove = nullptr;
  onFrameRender = nullptr;
  onDeviceLost = nullptr;
  onDeviceReset = nullptr;
  // The framework goes before the current device is cleared and before the window it was given.
  framework_.reset();
  SetCurrentDevice(nullptr);
  window_.reset();
}

void DeviceFixture::StepFrame(double time) {
  // The clock is set first, so the frame move callback receives exactly `time`.
  clock_.Set(time);
  framework_->RenderFrame();
}

bool DeviceFixture::ForceLostAndReset() { return framework_->ResetDevice(); }
