#pragma once
// Lean Windows headers leave out the wave format that the sound header needs, so the
// multimedia header must come between them.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <dsound.h>

// The one DirectSound device of the process, on which every WAV sound object makes its
// buffer. Without it those objects stay silent.

// Makes the device with the priority cooperative level on `window`; true when it exists
// (also when it was made before). False leaves no device.
bool CreateSharedDirectSound(HWND window);
// The device, or null when none was made or it was released.
IDirectSound8* SharedDirectSound();
// Releases the device at shutdown; buffers made on it hold their own references.
void ReleaseSharedDirectSound();
