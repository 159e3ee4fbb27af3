/*
 * Copies an image entry's size and aspect, falling back to 800 x 600 (aspect 0.75) when either
 * side is 0.
 */
#include "player/textures/loaded_image.h"

void LoadedImage::TakeSize(const ImageRef& entry) {
  if (entry.width == 0 || entry.height == 0) {
    width = kMissingWidth;
    height = kMissingHeight;
    aspect = static_cast<float>(kMissingHeight) / static_cast<float>(kMissingWidth);
    return;
  }
  width = entry.width;
  height = entry.height;
  aspect = entry.aspect;
}

void LoadedImage::Replace(const ImageRef& entry) {
  textures.assign(1, entry.texture);
  TakeSize(entry);
}
