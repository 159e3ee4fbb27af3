// streamshim.dll: forwards BASS_StreamCreateFile with 32-bit offset and length to the
// 64-bit one of the "BASS.dll" that sits in the shim's own folder.
#pragma once

#include <windows.h>

extern "C" {

// The export. Standard call on 32-bit Windows: the callee pops its 20 bytes of arguments.
//   mem    non-zero: `file` points to `length` bytes in memory, which are copied first;
//          zero: `file` names a file. Passed on unchanged either way.
//   file   the memory block or the file name.
//   offset, length   unsigned 32-bit, passed on widened to 64 bits.
//   flags  passed on unchanged.
// Returns the audio library's stream handle unchanged, 0 when it is not available.
DWORD WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags);

using StreamShimCreateFileFn = DWORD(WINAPI*)(BOOL mem, const void* file, DWORD offset, DWORD length,
                                              DWORD flags);

// The audio library's own function that each call is forwarded to.
using AudioStreamCreateFileFn = DWORD(WINAPI*)(BOOL mem, const void* file, ULONGLONG offset, ULONGLONG length,
                                               DWORD flags);
}
