#pragma once
#include <windows.h>
// The wave format types that the lean Windows headers leave out.
#include <mmsystem.h>
//
#include <dsound.h>

// The one DirectSound device that every WAV sound object plays through, made once the
// player has its window. Without it, WAV objects stay silent.

// Creates the device with the priority cooperative level on `window`; false when either
// step fails, and then no device is kept.
bool CreateSharedDirectSound(HWND window);
// The device, or null before CreateSharedDirectSound succeeded.
IDirectSound8* SharedDirectSound();
