#pragma once
#include <d3d9.h>

// The player's one Direct3D device, stored by the device-created and reset callbacks and
// read by every drawing part. The pointer holds no reference: the framework owns the device.
IDirect3DDevice9* CurrentDevice();
void SetCurrentDevice(IDirect3DDevice9* device);
