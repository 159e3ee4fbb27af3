// What the stand-in for the outside audio library ("BASS.dll" in the tests) records of each
// call of its BASS_StreamCreateFile, and the functions through which a test reads it.
#pragma once

#include <windows.h>

// Memory sources: this many leading bytes are kept of what the pointer showed at the call.
constexpr DWORD kStandInKeptBytes = 256;
// Calls recorded per load of the stand-in; later calls are counted but not kept.
constexpr DWORD kStandInKeptCalls = 1024;

struct StandInCall {
  BOOL mem;
  const void* file;
  ULONGLONG offset;
  ULONGLONG length;
  DWORD flags;
  DWORD keptBytes;  // min(length, kStandInKeptBytes) for a memory source, else 0
  unsigned char bytes[kStandInKeptBytes];
};

// Exports of the stand-in besides BASS_StreamCreateFile, looked up by these names.
using StandInSetResultFn = void(WINAPI*)(DWORD result);                 // "StandIn_SetResult"
using StandInCallCountFn = DWORD(WINAPI*)();                            // "StandIn_CallCount"
using StandInGetCallFn = BOOL(WINAPI*)(DWORD index, StandInCall* out);  // "StandIn_GetCall"
