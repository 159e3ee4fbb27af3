/*
 * Framework callbacks accept only adapters that have the bump-environment texture operation,
 * A8R8G8B8 render-target surfaces and V8U8 textures, and they force three presentation and
 * creation settings.
 */
#include "player/shell/device_requirements.h"

bool IsDeviceAcceptable(IDirect3D9* d3d, const D3DCAPS9& caps, D3DFORMAT adapterFormat,
                        D3DFORMAT backBufferFormat, bool windowed) {
  if (!(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP)) return false;
  // Both format checks use the adapter format, not the back-buffer format.
  if (FAILED(d3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, adapterFormat,
                                    D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8)))
    return false;
  return SUCCEEDED(d3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, adapterFormat, 0,
                                          D3DRTYPE_TEXTURE, D3DFMT_V8U8));
}

bool ModifyDeviceSettings(DeviceSettings& settings) {
  settings.behaviorFlags |= D3DCREATE_MULTITHREADED;
  settings.present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  settings.present.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  // Returning true keeps the changed settings in every case.
  return true;
}
