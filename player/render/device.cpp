/*
 * A file-local pointer: setting it takes no reference and releases nothing.
 */
#include "player/render/device.h"

namespace {
IDirect3DDevice9* g_device = nullptr;
}

IDirect3DDevice9* CurrentDevice() { return g_device; }
void SetCurrentDevice(IDirect3DDevice9* device) { g_device = device; }
