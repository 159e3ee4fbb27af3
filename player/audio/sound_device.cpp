/*
 * Holds the process's one DirectSound device in a function-local static; creation stores a new
 * device only when making it and setting its level both succeed, and clears it otherwise.
 */
#include "player/audio/sound_device.h"

#include "player/render/com_ref.h"

namespace {
ComRef<IDirectSound8>& Device() {
  static ComRef<IDirectSound8> device;
  return device;
}
}  // namespace

bool CreateSharedDirectSound(HWND window) {
  ComRef<IDirectSound8> device;
  if (FAILED(DirectSoundCreate8(nullptr, device.Receive(), nullptr)) ||
      FAILED(device->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
    Device().Reset();
    return false;
  }
  Device() = device;
  return true;
}

IDirectSound8* SharedDirectSound() { return Device().Get(); }
