// The code of linkprobe.dll: running the module as a library leaves a mark in the
// process's environment, which the tests look for after looking up its resources.
#include <windows.h>

#include "linkprobe_ids.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableW(LINKPROBE_MARK, L"1");
  return TRUE;
}
