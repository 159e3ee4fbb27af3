#pragma once
#include "player/render/colour_rect.h"
#include "player/render/quad_corners.h"

// A pre-transformed rectangle on the screen, solid or textured, with an optional resized
// copy of its texture. Positions are back-buffer pixels; each corner's z is its rhw.
class ScreenQuad : public ColourRect {
 public:
  // Four solid corners in `colour`.
  void SetSolid(const QuadCorners& corners, D3DCOLOR colour);
  // Holds `texture` (the old one released) over white corners with their texture coordinates.
  void SetTextured(IDirect3DTexture9* texture, const QuadCorners& corners);
  // SetTextured over (0, height), (0, 0), (width, height), (width, 0).
  void SetTexturedRect(IDirect3DTexture9* texture, float width, float height);
  // The program's own built-in picture number 0, which it does not hold: the quad ends up
  // textured corners without a texture.
  void SetDefaultTextured(const QuadCorners& corners);
  // Keeps a size x size copy of `texture` as the second texture.
  void SetTextureCopy(IDirect3DTexture9* texture, UINT size);

  IDirect3DTexture9* Texture() const { return texture_.Get(); }
  IDirect3DTexture9* TextureCopy() const { return textureCopy_.Get(); }

 private:
  ComRef<IDirect3DTexture9> texture_;
  ComRef<IDirect3DTexture9> textureCopy_;
};
