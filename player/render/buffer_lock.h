#pragma once
#include <d3d9.h>

#include "player/render/com_ref.h"

// Locks a whole vertex or index buffer, hands its memory to `write` as T*, and unlocks.
// A null buffer or a failed lock is skipped: nothing is written and false is returned.
template <class T, class Buffer, class Write>
bool WriteLocked(Buffer* buffer, Write&& write) {
  void* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0)) || !data) return false;
  write(static_cast<T*>(data));
  buffer->Unlock();
  return true;
}

// Write-only buffers in the managed pool, so nothing has to be made again after a reset.
// The previous buffer is released first; on failure the slot stays empty.
HRESULT CreateManagedVertexBuffer(ComRef<IDirect3DVertexBuffer9>& buffer, UINT bytes, DWORD fvf);
HRESULT CreateManagedIndexBuffer(ComRef<IDirect3DIndexBuffer9>& buffer, UINT bytes);
