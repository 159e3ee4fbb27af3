#pragma once
#include <d3d9.h>

// Everything a device is created with; the modify-settings callback may change it.
struct DeviceSettings {
  UINT adapter = D3DADAPTER_DEFAULT;
  D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
  D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
  DWORD behaviorFlags = 0;
  D3DPRESENT_PARAMETERS present{};
};
