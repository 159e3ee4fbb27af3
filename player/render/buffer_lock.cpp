/*
 * Creates write-only managed-pool vertex and index buffers on the current device; index buffers
 * always use 16-bit indices.
 */
#include "player/render/buffer_lock.h"

#include "player/render/device.h"

HRESULT CreateManagedVertexBuffer(ComRef<IDirect3DVertexBuffer9>& buffer, UINT bytes, DWORD fvf) {
  // Receive is taken before the early return, so the old buffer is dropped even when E_FAIL
  // follows.
  IDirect3DVertexBuffer9** slot = buffer.Receive();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || bytes == 0) return E_FAIL;
  return device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, slot, nullptr);
}

HRESULT CreateManagedIndexBuffer(ComRef<IDirect3DIndexBuffer9>& buffer, UINT bytes) {
  IDirect3DIndexBuffer9** slot = buffer.Receive();
  IDirect3DDevice9* device = CurrentDevice();
  if (!device || bytes == 0) return E_FAIL;
  return device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, slot, nullptr);
}
