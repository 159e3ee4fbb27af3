#include "core/process/process_end.h"

#include <process.h>
#include <windows.h>

void EndProcess(int exitCode) {
  // The exit-time destructors and the stream flush of a normal exit.
  _cexit();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
  // Not reached; should the call fail, the system's exit is the fallback.
  ExitProcess(static_cast<UINT>(exitCode));
}
