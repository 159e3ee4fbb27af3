/*
 * Holds the per-frame textures of one image and keeps their scaling and premultiplied state. Sizes
 * come from the loaded image, and UpdateScales replaces the texture size with the real one and
 * derives the UV scales. A private-data mark on each texture records that its alpha has been
 * premultiplied, so textures shared between sets are processed once. Frame stepping and the
 * current texture go through the FrameCursor.
 */
#include "player/textures/texture_set.h"

#include <guiddef.h>

#include "player/textures/texture_helpers.h"

namespace {

// Private data under which a texture records that its alpha is premultiplied: 2 bytes, 1.
const GUID kPremultipliedMark = {
    0xFC4E11FD, 0x5193, 0x4726, {0xBE, 0x4E, 0xFC, 0x16, 0x6E, 0x3E, 0x43, 0x5C}};

}  // namespace

TextureSet::TextureSet(const LoadedImage& image)
    : imageWidth(static_cast<int32_t>(image.width)),
      imageHeight(static_cast<int32_t>(image.height)),
      textureWidth(imageWidth),
      textureHeight(imageHeight),
      aspect(image.aspect),
      textures(image.textures),
      delays(image.delays) {}

void TextureSet::UpdateScales() {
  if (textures.empty() || !textures.front()) return;
  D3DSURFACE_DESC desc{};
  // A failed query or a zero size leaves everything as it was, which also avoids dividing by zero
  // below.
  if (FAILED(textures.front()->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return;
  textureWidth = static_cast<int32_t>(desc.Width);
  textureHeight = static_cast<int32_t>(desc.Height);
  // For example, an image 300 pixels wide in a 512-pixel texture gives a uScale of 300 / 512,
  // about 0.586.
  uScale = static_cast<float>(imageWidth) / static_cast<float>(textureWidth);
  vScale = static_cast<float>(imageHeight) / static_cast<float>(textureHeight);
  if (imageWidth != 0) aspect = static_cast<float>(imageHeight) / static_cast<float>(imageWidth);
}

void TextureSet::PremultiplyAlphaOnce() {
  for (const auto& texture : textures) {
    if (!texture) continue;
    uint16_t mark = 0;
    DWORD size = sizeof mark;
    // Missing data, or data of another size, counts as unmarked.
    if (FAILED(texture->GetPrivateData(kPremultipliedMark, &mark, &size)) || size != sizeof mark) mark = 0;
    // A failed premultiply leaves the texture unmarked, so a later call tries it again.
    if (mark == 1 || FAILED(PremultiplyTextureAlpha(texture.Get()))) continue;
    mark = 1;
    texture->SetPrivateData(kPremultipliedMark, &mark, sizeof mark, 0);
  }
}

void TextureSet::MarkPremultiplied() {
  const uint16_t mark = 1;
  for (const auto& texture : textures)
    if (texture) texture->SetPrivateData(kPremultipliedMark, &mark, sizeof mark, 0);
}

IDirect3DTexture9* TextureSet::CurrentTexture() const {
  // An index past the texture list gives null rather than reading out of range.
  return frame.index < textures.size() ? textures[frame.index].Get() : nullptr;
}
