#pragma once
#include <d3dx9.h>

#include <cstdint>

#include "player/render/com_ref.h"

// Textures made from resource bytes on the current device: the image's own size, the
// file's own format, managed pool, no colour key.
//
// When the bytes cannot be found (resource missing, not loadable, no bytes given) the
// result is S_OK if `texture` already holds a texture and E_FAIL otherwise. A failed
// creation returns its own result and keeps what `texture` held; a new texture replaces it.

// From the program's own "DDS" resource `number`: the full mip chain, or a single level.
HRESULT LoadOwnResourceTexture(uint32_t number, ComRef<IDirect3DTexture9>& texture, bool fullMipChain);

// From `module`'s "DDS" resource `number` (low 16 bits), one level, triangle filter.
HRESULT LoadModuleResourceTexture(HMODULE module, uint32_t number, ComRef<IDirect3DTexture9>& texture,
                                  D3DXIMAGE_INFO* info);

// From image file bytes in memory, one level, triangle filter.
HRESULT LoadMemoryTexture(const void* bytes, uint32_t size, ComRef<IDirect3DTexture9>& texture,
                          D3DXIMAGE_INFO* info);

// From an image file, one level, triangle filter.
HRESULT LoadFileTexture(const wchar_t* path, ComRef<IDirect3DTexture9>& texture, D3DXIMAGE_INFO* info);
