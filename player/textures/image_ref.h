#pragma once
#include <d3d9.h>

#include <cstdint>

#include "player/render/com_ref.h"

// A texture made from an image, with the image's own size (the texture may be larger).
// Copies share the texture, each holding its own reference.
struct ImageRef {
  ComRef<IDirect3DTexture9> texture;
  uint32_t width = 0;
  uint32_t height = 0;
  float aspect = 1.0f;  // height / width, once an image has been read
};
