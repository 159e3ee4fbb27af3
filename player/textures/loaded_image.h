#pragma once
#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "player/render/com_ref.h"
#include "player/textures/image_ref.h"

// One image as the document holds it once loaded: a texture per frame with the frame
// delays, and the image's own size.
struct LoadedImage {
  // The size that stands for an image that gives none.
  static constexpr uint32_t kMissingWidth = 800;
  static constexpr uint32_t kMissingHeight = 600;

  std::vector<ComRef<IDirect3DTexture9>> textures;
  std::vector<float> delays;  // seconds
  uint32_t width = 0;
  uint32_t height = 0;
  float aspect = 1.0f;  // height / width

  // Takes the entry's size and aspect. An entry without a size counts as the 800 x 600 of a
  // missing image, so that nothing divides by 0.
  void TakeSize(const ImageRef& entry);
  // Becomes the entry's texture alone, with its size; the delays stay.
  void Replace(const ImageRef& entry);
};
