#include "core/process/process_end.h"

#include <process.h>
#include <windows.h>

#include <cstdio>

void EndProcess(int exitCode) {
  // The exit-time destructors of a normal exit.
  _cexit();
  // Then the flush of every stream that a normal exit does at its very end: this Wine's C
  // runtime leaves it to the system's exit, which is skipped here, so whatever the
  // destructors (or anyone before them) left in a stream's buffer would be lost.
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
  // Not reached; should the call fail, the system's exit is the fallback.
  ExitProcess(static_cast<UINT>(exitCode));
}

namespace {

struct Deadline {
  DWORD milliseconds;
  UINT exitCode;
};

DWORD WINAPI WaitForDeadline(void* argument) {
  const Deadline deadline = *static_cast<Deadline*>(argument);
  delete static_cast<Deadline*>(argument);
  Sleep(deadline.milliseconds);
  TerminateProcess(GetCurrentProcess(), deadline.exitCode);
  return 0;
}

}  // namespace

void ArmExitDeadline(unsigned int milliseconds, int exitCode) {
  auto* deadline = new Deadline{milliseconds, static_cast<UINT>(exitCode)};
  if (HANDLE thread = CreateThread(nullptr, 0, WaitForDeadline, deadline, 0, nullptr))
    CloseHandle(thread);
  else
    delete deadline;
}
