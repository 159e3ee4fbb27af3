#pragma once
#include <d3dx9.h>

#include <cstdint>

#include "player/render/com_ref.h"

// Textures made from resource bytes on the current device: the image's own size, the
// file's own format, managed pool, no colour key.
//
// Bytes whose header IsReadableImage refuses never reach the platform: they count as a
// failed creation with D3DXERR_INVALIDDATA.
//
// When the bytes cannot be found (resource missing, not loadable, no bytes given) the
// result is S_OK if `texture` already holds a texture and E_FAIL otherwise. A failed
// creation returns its own result and keeps what `texture` held; a new texture replaces it.

// From image file bytes with `levels`, `format` and the filters given.
HRESULT CreateImageTexture(const void* bytes, uint32_t size, UINT levels, D3DFORMAT format, DWORD filter,
                           DWORD mipFilter, ComRef<IDirect3DTexture9>& texture, D3DXIMAGE_INFO* info);

// From the program's own "DDS" resource `number`: the full mip chain, or a single level.
HRESULT LoadOwnResourceTexture(uint32_t number, ComRef<IDirect3DTexture9>& texture, bool fullMipChain);

// From `module`'s "DDS" resource `number` (low 16 bits), one level, triangle filter.
HRESULT LoadModuleResourceTexture(HMODULE module, uint32_t number, ComRef<IDirect3DTexture9>& texture,
                                  D3DXIMAGE_INFO* info);

// From image file bytes in memory, one level, triangle filter.
HRESULT LoadMemoryTexture(const void* bytes, uint32_t size, ComRef<IDirect3DTexture9>& texture,
                          D3DXIMAGE_INFO* info);

// From an image file (a regular file of at most 64 MB at a safe path), one level, triangle
// filter. A refused path gives E_ACCESSDENIED, a file that cannot be read D3DXERR_INVALIDDATA.
HRESULT LoadFileTexture(const wchar_t* path, ComRef<IDirect3DTexture9>& texture, D3DXIMAGE_INFO* info);
