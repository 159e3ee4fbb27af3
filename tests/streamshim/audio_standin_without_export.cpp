// Stand-in for an audio library that loads but lacks BASS_StreamCreateFile.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI
    BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* clsid) {
  return FALSE;
}
