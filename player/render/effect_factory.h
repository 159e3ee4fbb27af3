#pragma once
#include <d3dx9.h>

#include <functional>

// Every effect made from stored bytes comes through this one seam, so that tests can hand
// out effects of their own (this platform's effect compiler is not always at hand).
using EffectFactory =
    std::function<HRESULT(IDirect3DDevice9* device, const void* bytes, UINT size, ID3DXEffect** effect)>;

// Makes an effect on the current device: by default D3DXCreateEffect with no macros, no
// include handler, flags 0 and no pool, for a compiled effect that IsReadableEffect takes
// (others fail with D3DXERR_INVALIDDATA). On failure *effect stays null.
HRESULT CreateEffectFromBytes(const void* bytes, UINT size, ID3DXEffect** effect);

// Installs `factory` and returns the one it replaces; an empty factory restores the default.
EffectFactory ReplaceEffectFactory(EffectFactory factory);
