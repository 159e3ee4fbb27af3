#pragma once
#include <d3d9.h>

#include "player/framework/device_settings.h"

// The player's device choice, registered as framework callbacks.

// The player needs the bump-environment-map texture operation, A8R8G8B8 render targets
// and V8U8 textures.
bool IsDeviceAcceptable(IDirect3D9* d3d, const D3DCAPS9& caps, D3DFORMAT adapterFormat,
                        D3DFORMAT backBufferFormat, bool windowed);

// Multithreaded device, discarded back buffers, presents at the display's refresh.
bool ModifyDeviceSettings(DeviceSettings& settings);
