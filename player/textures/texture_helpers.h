#pragma once
#include <d3d9.h>

#include "player/render/com_ref.h"

// Small texture routines on the current device. Every render target of the player is a
// one-level A8R8G8B8 texture in the default pool.

// The description of back buffer 0, and of render target 0 (zeroed without a device).
D3DSURFACE_DESC GetBackBufferDesc();
D3DSURFACE_DESC GetRenderTargetDesc();

// Releases `texture` and makes a one-level A8R8G8B8 default-pool texture in its place.
HRESULT CreateRenderTargetTexture(ComRef<IDirect3DTexture9>& texture, UINT width, UINT height, DWORD usage);

// A managed width x height texture of `format` with a full mip chain, whose level 0 is
// `source`'s level 0 stretched with the triangle filter. A null source gives a null result.
HRESULT CopyTextureResized(IDirect3DTexture9* source, ComRef<IDirect3DTexture9>& copy, UINT width,
                           UINT height, D3DFORMAT format);

// Multiplies red, green and blue of every level-0 pixel by alpha / 256. DXT1 textures
// carry no alpha worth the name and are left alone; other formats fail.
HRESULT PremultiplyTextureAlpha(IDirect3DTexture9* texture);

// Saves render target 0 and the depth-stencil surface, then draws into level 0 of
// `texture` with no depth buffer. False, with nothing saved, when the level cannot be had.
bool RedirectTarget(IDirect3DTexture9* texture, ComRef<IDirect3DSurface9>& savedTarget,
                    ComRef<IDirect3DSurface9>& savedDepth);
// Puts the saved surfaces back and lets them go.
void RestoreTarget(ComRef<IDirect3DSurface9>& savedTarget, ComRef<IDirect3DSurface9>& savedDepth);
