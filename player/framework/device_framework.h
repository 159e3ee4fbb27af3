#pragma once
#include <d3d9.h>

#include <utility>

#include "player/framework/device_settings.h"
#include "player/framework/frame_clock.h"
#include "player/framework/framework_callbacks.h"
#include "player/render/com_ref.h"

// Creates and drives the one Direct3D 9 device: device choice, the per-frame step with its
// timer, and the lost/reset cycle, all reported through FrameworkCallbacks.
//
// It never subclasses a window: the program's window procedure sees every message.
class DeviceFramework {
 public:
  DeviceFramework() = default;
  DeviceFramework(const DeviceFramework&) = delete;
  DeviceFramework& operator=(const DeviceFramework&) = delete;
  ~DeviceFramework() { Shutdown(); }

  void SetCallbacks(FrameworkCallbacks callbacks) { callbacks_ = std::move(callbacks); }

  // Makes the Direct3D object. Reads no command line and shows no message boxes.
  bool Init();

  // In full screen: whether the cursor is shown, and whether it is kept inside the window.
  void SetCursorSettings(bool showInFullScreen, bool clipInFullScreen);

  // The focus window and the device windows for full-screen and windowed use. Fails when
  // any of them is not a window.
  bool SetWindow(HWND focus, HWND deviceFullScreen, HWND deviceWindowed);

  // Chooses and creates the device: callbacks acceptable, modify settings, created, reset.
  // Windowed, the back buffer has the device window's client size; full screen, the
  // desktop's display mode. Any refusal or failure leaves no device.
  bool CreateDevice(bool windowed);

  // Frame times come from `clock` (not owned); null goes back to the performance counter.
  void SetClock(FrameClock* clock) { clock_ = clock ? clock : &systemClock_; }

  // One frame: while lost, only checks whether the device can be reset and resets it;
  // otherwise timer, frame move, frame render and Present. Present reporting a lost device
  // enters the lost state.
  void RenderFrame();

  // Lost callback, Reset, reset callback. Fails when Reset does (for instance while a
  // default-pool object is still alive), and the device is then lost.
  bool ResetDevice();

  // Lost callback, then releases the device and the Direct3D object.
  void Shutdown();

  IDirect3D9* Direct3D() const { return d3d_.Get(); }
  IDirect3DDevice9* Device() const { return device_.Get(); }
  // The device window of the present mode.
  HWND Window() const { return windowed_ ? deviceWindowed_ : deviceFullScreen_; }
  HWND FocusWindow() const { return focus_; }
  bool IsWindowed() const { return windowed_; }
  bool IsDeviceLost() const { return lost_; }
  const DeviceSettings& Settings() const { return settings_; }

 private:
  bool ChooseSettings(bool windowed, const D3DCAPS9& caps, DeviceSettings& settings) const;
  D3DFORMAT ChooseDepthFormat(const DeviceSettings& settings) const;
  bool RestoreDeviceObjects();
  void ReleaseDeviceObjects();
  void ReleaseDevice();
  bool TryLeaveLostState();
  void ApplyCursorSettings();

  FrameworkCallbacks callbacks_;
  ComRef<IDirect3D9> d3d_;
  ComRef<IDirect3DDevice9> device_;
  DeviceSettings settings_;
  HWND focus_ = nullptr;
  HWND deviceFullScreen_ = nullptr;
  HWND deviceWindowed_ = nullptr;
  bool windowed_ = true;
  bool showCursorInFullScreen_ = true;
  bool clipCursorInFullScreen_ = false;
  bool cursorClipped_ = false;
  bool lost_ = false;
  bool objectsReset_ = false;
  SystemClock systemClock_;
  FrameClock* clock_ = &systemClock_;
  double lastTime_ = 0.0;
};
