#include "player/audio/sound_device.h"

namespace {

// A plain pointer, released by the shutdown call: a static object's destructor could run
// after the sound library has gone.
IDirectSound8* sharedDevice = nullptr;

}  // namespace

bool CreateSharedDirectSound(HWND window) {
  if (sharedDevice) return true;
  IDirectSound8* made = nullptr;
  if (FAILED(DirectSoundCreate8(nullptr, &made, nullptr)) || !made) return false;
  if (FAILED(made->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
    made->Release();
    return false;
  }
  sharedDevice = made;
  return true;
}

IDirectSound8* SharedDirectSound() { return sharedDevice; }

void ReleaseSharedDirectSound() {
  if (sharedDevice) sharedDevice->Release();
  sharedDevice = nullptr;
}
