#pragma once
#include <d3d9.h>

#include <functional>

#include "player/framework/device_settings.h"

// What the program registers with the framework. An unset callback is skipped; an unset
// acceptance test accepts every device.
struct FrameworkCallbacks {
  std::function<bool(IDirect3D9* d3d, const D3DCAPS9& caps, D3DFORMAT adapterFormat,
                     D3DFORMAT backBufferFormat, bool windowed)>
      isDeviceAcceptable;
  // Returning false abandons the device creation.
  std::function<bool(DeviceSettings& settings)> modifyDeviceSettings;
  std::function<HRESULT(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer)> deviceCreated;
  // After creation and after every Reset: make the default-pool objects.
  std::function<HRESULT(IDirect3DDevice9* device, const D3DSURFACE_DESC& backBuffer)> deviceReset;
  // Before every Reset and before release: free the default-pool objects.
  std::function<void()> deviceLost;
  std::function<void(double time, float elapsed)> frameMove;
  std::function<void(IDirect3DDevice9* device, double time, float elapsed)> frameRender;
};
