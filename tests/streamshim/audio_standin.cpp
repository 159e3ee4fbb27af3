// Stand-in for the outside audio library: exports BASS_StreamCreateFile with the library's
// 64-bit offset and length, records each call with the bytes a memory source showed at the
// call, and returns the result that the test set.
#include "audio_standin.h"

#include <cstring>

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
DWORD g_result = 0;
DWORD g_callCount = 0;
StandInCall g_calls[kStandInKeptCalls];

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI
    BASS_StreamCreateFile(BOOL mem, const void* file, ULONGLONG offset, ULONGLONG length, DWORD flags) {
  StandInCall call{};
  call.mem = mem;
  call.file = file;
  call.offset = offset;
  call.length = length;
  call.flags = flags;
  if (mem != 0 && file != nullptr) {
    call.keptBytes = length < kStandInKeptBytes ? static_cast<DWORD>(length) : kStandInKeptBytes;
    std::memcpy(call.bytes, file, call.keptBytes);
  }
  AcquireSRWLockExclusive(&g_lock);
  if (g_callCount < kStandInKeptCalls) g_calls[g_callCount] = call;
  ++g_callCount;
  const DWORD result = g_result;
  ReleaseSRWLockExclusive(&g_lock);
  return result;
}

extern "C" __declspec(dllexport) void WINAPI StandIn_SetResult(DWORD result) {
  AcquireSRWLockExclusive(&g_lock);
  g_result = result;
  ReleaseSRWLockExclusive(&g_lock);
}

extern "C" __declspec(dllexport) DWORD WINAPI StandIn_CallCount() {
  AcquireSRWLockShared(&g_lock);
  const DWORD count = g_callCount;
  ReleaseSRWLockShared(&g_lock);
  return count;
}

extern "C" __declspec(dllexport) BOOL WINAPI StandIn_GetCall(DWORD index, StandInCall* out) {
  AcquireSRWLockShared(&g_lock);
  const bool kept = index < g_callCount && index < kStandInKeptCalls;
  if (kept) *out = g_calls[index];
  ReleaseSRWLockShared(&g_lock);
  return kept ? TRUE : FALSE;
}
