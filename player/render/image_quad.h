#pragma once
#include "player/render/colour_rect.h"
#include "player/textures/image_ref.h"

// The slide renderer's background quad: four position-texture vertices spanning the
// picture in scene pixels, the texture bound when it is drawn, and the picture itself.
// Effects draw their full-target passes over it.
class ImageQuad : public ColourRect {
 public:
  ImageQuad() { image.aspect = 1.0f; }

  // (Re)makes the buffer with texture coordinates (0, 1), (0, 0), (1, 1), (1, 0).
  void Build();
  // Corner positions (0, h), (0, 0), (w, h), (w, 0), keeping the texture coordinates.
  void SetSize(float width, float height);

  ComRef<IDirect3DTexture9> drawTexture;
  ImageRef image;
};
