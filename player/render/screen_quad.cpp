/*
 * Builds the four-corner buffer of a screen rectangle. Each setter picks a vertex layout
 * (coloured, or coloured and textured), asks the base class for a quad buffer of that layout, and
 * fills the corners inside EditCorners. The texture is held beside the buffer, and a resized copy
 * can be kept as well.
 */
#include "player/render/screen_quad.h"

#include "player/resources/texture_loading.h"
#include "player/textures/texture_helpers.h"

void ScreenQuad::SetSolid(const QuadCorners& corners, D3DCOLOR colour) {
  // A solid quad draws with no texture, so any held one is dropped.
  texture_.Reset();
  CreateQuadBuffer<DX_V::TPC>();
  EditCorners<DX_V::TPC>([&](DX_V::TPC* out) { WriteSolidVertices(out, corners, colour); });
}

void ScreenQuad::SetTextured(IDirect3DTexture9* texture, const QuadCorners& corners) {
  // The texture is stored before the buffer is built, so Texture() already reports it.
  texture_ = ComRef<IDirect3DTexture9>::Share(texture);
  CreateQuadBuffer<DX_V::TPCT>();
  EditCorners<DX_V::TPCT>([&](DX_V::TPCT* out) { WriteTexturedVertices(out, corners); });
}

void ScreenQuad::SetTexturedRect(IDirect3DTexture9* texture, float width, float height) {
  SetTextured(texture, QuadCorners::Rect(width, height));
}

void ScreenQuad::SetDefaultTextured(const QuadCorners& corners) {
  ComRef<IDirect3DTexture9> own;
  LoadOwnResourceTexture(0, own, false);
  SetTextured(own.Get(), corners);
}

void ScreenQuad::SetTextureCopy(IDirect3DTexture9* texture, UINT size) {
  // Only textureCopy_ changes; the corners and the main texture stay as they were. The copy is
  // square, size by size, in 32-bit ARGB.
  CopyTextureResized(texture, textureCopy_, size, size, D3DFMT_A8R8G8B8);
}
