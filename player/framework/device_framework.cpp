/*
 * Runs a Direct3D 9 device for a host that supplies callbacks. Init makes the IDirect3D9 object,
 * SetWindow names the focus and device windows, and CreateDevice picks settings from the desktop
 * mode and the caps, lets the host veto or change them, then calls deviceCreated and deviceReset.
 * RenderFrame calls frameMove and frameRender and then presents; once Present reports a lost
 * device, later frames test the cooperative level and reset. objectsReset_ records whether the
 * host's device objects exist, so deviceLost is called only after a deviceReset that succeeded,
 * and only once for it. Shutdown releases the device and then the Direct3D object.
 */
#include "player/framework/device_framework.h"

namespace {

// Gives a zeroed description when the back buffer cannot be had; the callbacks receive it either
// way.
D3DSURFACE_DESC BackBufferDesc(IDirect3DDevice9* device) {
  D3DSURFACE_DESC desc{};
  ComRef<IDirect3DSurface9> surface;
  if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface.Receive())))
    surface->GetDesc(&desc);
  return desc;
}

}  // namespace

bool DeviceFramework::Init() {
  // A second call keeps the existing object; the result is false when Direct3DCreate9 returns
  // none.
  if (!d3d_) d3d_ = ComRef<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  return static_cast<bool>(d3d_);
}

void DeviceFramework::SetCursorSettings(bool showInFullScreen, bool clipInFullScreen) {
  showCursorInFullScreen_ = showInFullScreen;
  clipCursorInFullScreen_ = clipInFullScreen;
  if (device_) ApplyCursorSettings();
}

bool DeviceFramework::SetWindow(HWND focus, HWND deviceFullScreen, HWND deviceWindowed) {
  // Any invalid handle leaves all three windows as they were.
  if (!IsWindow(focus) || !IsWindow(deviceFullScreen) || !IsWindow(deviceWindowed)) return false;
  focus_ = focus;
  deviceFullScreen_ = deviceFullScreen;
  deviceWindowed_ = deviceWindowed;
  return true;
}

bool DeviceFramework::CreateDevice(bool windowed) {
  if (!d3d_ || !focus_) return false;
  // An existing device is released first, so its objects get deviceLost before the new device is
  // made.
  ReleaseDevice();

  DeviceSettings settings;
  D3DCAPS9 caps{};
  if (FAILED(d3d_->GetDeviceCaps(settings.adapter, settings.deviceType, &caps))) return false;
  if (!ChooseSettings(windowed, caps, settings)) return false;
  // The host may veto the device or change the chosen settings; either refusal leaves no device.
  if (callbacks_.isDeviceAcceptable &&
      !callbacks_.isDeviceAcceptable(d3d_.Get(), caps, settings.adapterFormat,
                                     settings.present.BackBufferFormat, windowed))
    return false;
  if (callbacks_.modifyDeviceSettings && !callbacks_.modifyDeviceSettings(settings)) return false;

  // A copy, because CreateDevice may fill in values such as the zero back-buffer sizes of a
  // windowed device.
  D3DPRESENT_PARAMETERS present = settings.present;
  if (FAILED(d3d_->CreateDevice(settings.adapter, settings.deviceType, focus_, settings.behaviorFlags,
                                &present, device_.Receive())))
    return false;
  settings.present = present;  // with the sizes the device chose
  settings_ = settings;
  windowed_ = windowed;

  // settings_ and windowed_ are already updated at this point. On failure only the device is
  // dropped, and deviceLost is not called because objectsReset_ stays false.
  if (callbacks_.deviceCreated &&
      FAILED(callbacks_.deviceCreated(device_.Get(), BackBufferDesc(device_.Get())))) {
    device_.Reset();
    return false;
  }
  if (!RestoreDeviceObjects()) {
    device_.Reset();
    return false;
  }
  ApplyCursorSettings();
  return true;
}

bool DeviceFramework::ChooseSettings(bool windowed, const D3DCAPS9& caps, DeviceSettings& settings) const {
  D3DDISPLAYMODE mode{};
  if (FAILED(d3d_->GetAdapterDisplayMode(settings.adapter, &mode))) return false;
  settings.adapterFormat = mode.Format;

  D3DPRESENT_PARAMETERS& p = settings.present;
  p = D3DPRESENT_PARAMETERS{};
  // The back buffer takes the desktop's format, which CheckDeviceType below confirms for this
  // adapter.
  p.BackBufferFormat = mode.Format;
  p.BackBufferCount = 1;
  p.MultiSampleType = D3DMULTISAMPLE_NONE;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = windowed ? TRUE : FALSE;
  p.hDeviceWindow = windowed ? deviceWindowed_ : deviceFullScreen_;
  p.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  // A windowed back buffer matches the client area of the windowed device window; full screen
  // takes the display mode's size and refresh rate.
  if (windowed) {
    RECT client{};
    GetClientRect(p.hDeviceWindow, &client);
    p.BackBufferWidth = static_cast<UINT>(client.right - client.left);
    p.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
  } else {
    p.BackBufferWidth = mode.Width;
    p.BackBufferHeight = mode.Height;
    p.FullScreen_RefreshRateInHz = mode.RefreshRate;
  }
  if (FAILED(d3d_->CheckDeviceType(settings.adapter, settings.deviceType, mode.Format, p.BackBufferFormat,
                                   p.Windowed)))
    return false;

  // Needs the back-buffer format set above. When no depth format fits, the device gets no
  // automatic depth buffer.
  p.AutoDepthStencilFormat = ChooseDepthFormat(settings);
  p.EnableAutoDepthStencil = p.AutoDepthStencilFormat != D3DFMT_UNKNOWN ? TRUE : FALSE;

  settings.behaviorFlags = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                               ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                               : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  return true;
}

D3DFORMAT DeviceFramework::ChooseDepthFormat(const DeviceSettings& settings) const {
  // Returns the first format in this order that the adapter supports as a depth surface and that
  // matches the back buffer. For example, an adapter without D24S8 but with D24X8 gets D24X8.
  for (D3DFORMAT depth : {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16}) {
    if (SUCCEEDED(d3d_->CheckDeviceFormat(settings.adapter, settings.deviceType, settings.adapterFormat,
                                          D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth)) &&
        SUCCEEDED(d3d_->CheckDepthStencilMatch(settings.adapter, settings.deviceType, settings.adapterFormat,
                                               settings.present.BackBufferFormat, depth)))
      return depth;
  }
  return D3DFMT_UNKNOWN;
}

void DeviceFramework::RenderFrame() {
  if (!device_) return;
  // No frame is rendered while the device is lost and cannot yet be brought back.
  if (lost_ && !TryLeaveLostState()) return;

  const double time = clock_->Now();
  const float elapsed = static_cast<float>(time - lastTime_);
  lastTime_ = time;
  if (callbacks_.frameMove) callbacks_.frameMove(time, elapsed);
  if (callbacks_.frameRender) callbacks_.frameRender(device_.Get(), time, elapsed);
  // A lost device is only noted here; later frames deal with it through TryLeaveLostState.
  if (device_->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) lost_ = true;
}

bool DeviceFramework::TryLeaveLostState() {
  switch (device_->TestCooperativeLevel()) {
    // The device is ready to be reset now.
    case D3DERR_DEVICENOTRESET:
      return ResetDevice();
    case D3D_OK:
      // The device works: a Reset would only make the program rebuild what it has. Only
      // objects that failed to come back are made again.
      lost_ = !objectsReset_ && !RestoreDeviceObjects();
      return !lost_;
    default:  // still lost: nothing can be done before the next frame
      return false;
  }
}

bool DeviceFramework::ResetDevice() {
  if (!device_) return false;
  // Direct3D 9 refuses Reset while default-pool resources exist, so the host releases them first.
  // objectsReset_ makes this do nothing when they are already gone.
  ReleaseDeviceObjects();
  D3DPRESENT_PARAMETERS present = settings_.present;
  if (FAILED(device_->Reset(&present))) {
    // The device stays lost; TestCooperativeLevel on a later frame leads back here.
    lost_ = true;
    return false;
  }
  settings_.present = present;
  // Without its objects the device is no use; the next frame tries again.
  lost_ = !RestoreDeviceObjects();
  if (lost_) return false;
  ApplyCursorSettings();
  return true;
}

bool DeviceFramework::RestoreDeviceObjects() {
  if (callbacks_.deviceReset && FAILED(callbacks_.deviceReset(device_.Get(), BackBufferDesc(device_.Get()))))
    return false;
  // From here on, deviceLost is owed before the next reset or release.
  objectsReset_ = true;
  return true;
}

void DeviceFramework::ReleaseDeviceObjects() {
  // Repeated calls release nothing twice.
  if (!objectsReset_) return;
  objectsReset_ = false;
  if (callbacks_.deviceLost) callbacks_.deviceLost();
}

void DeviceFramework::ReleaseDevice() {
  ReleaseDeviceObjects();
  device_.Reset();
  // A device made later starts out not lost.
  lost_ = false;
  if (cursorClipped_) {
    ClipCursor(nullptr);
    cursorClipped_ = false;
  }
}

void DeviceFramework::Shutdown() {
  // The device goes before the IDirect3D9 object that made it.
  ReleaseDevice();
  d3d_.Reset();
}

void DeviceFramework::ApplyCursorSettings() {
  // Nothing changes for a windowed device.
  if (windowed_) return;
  device_->ShowCursor(showCursorInFullScreen_ ? TRUE : FALSE);
  RECT area{};
  // The cursor counts as clipped only when ClipCursor succeeds, and ReleaseDevice unclips it only
  // in that case.
  if (clipCursorInFullScreen_ && GetWindowRect(Window(), &area)) cursorClipped_ = ClipCursor(&area) != FALSE;
}
