#pragma once
#include <d3d9.h>

#include "player/render/com_ref.h"

// Locks the first `bytes` of a vertex or index buffer (0: all of it) with `flags`, hands
// that memory to `write` as T*, and unlocks. A null buffer or a failed lock is skipped:
// nothing is written and false is returned.
template <class T, class Buffer, class Write>
bool WriteLocked(Buffer* buffer, UINT bytes, DWORD flags, Write&& write) {
  void* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, bytes, &data, flags)) || !data) return false;
  write(static_cast<T*>(data));
  buffer->Unlock();
  return true;
}

// The whole buffer, for buffers written once.
template <class T, class Buffer, class Write>
bool WriteLocked(Buffer* buffer, Write&& write) {
  return WriteLocked<T>(buffer, 0, 0, write);
}

// Write-only buffers in the managed pool, for data written once: nothing has to be made
// again after a reset. The previous buffer is released first; on failure the slot stays
// empty. Data written again frame after frame goes into a DynamicBuffer instead.
HRESULT CreateManagedVertexBuffer(ComRef<IDirect3DVertexBuffer9>& buffer, UINT bytes, DWORD fvf);
HRESULT CreateManagedIndexBuffer(ComRef<IDirect3DIndexBuffer9>& buffer, UINT bytes);
