#pragma once
#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "player/render/com_ref.h"
#include "player/textures/frame_cursor.h"
#include "player/textures/loaded_image.h"

// The textures of one stored image, one per frame, with the image and texture sizes and
// the frame timing. A set without textures is a valid empty set.
struct TextureSet {
  TextureSet() = default;
  // The image's textures and delays; sizes from the image, scales 1.0, first frame.
  explicit TextureSet(const LoadedImage& image);

  void StepForward(float t) { frame.StepForward(delays, t); }
  void StepBackward(float t) { frame.StepBackward(delays, t); }
  void Rewind() { frame.Rewind(); }

  // Texture size, scales and aspect from the first texture's level 0 (nothing without one).
  void UpdateScales();
  // Premultiplies each texture's alpha unless it carries the mark of an earlier pass, and
  // marks it on success: textures shared by several sets are premultiplied once.
  void PremultiplyAlphaOnce();
  // Marks each texture as premultiplied without touching it: for frames stored that way.
  void MarkPremultiplied();

  // The texture of the current frame; null when the set has none for it.
  IDirect3DTexture9* CurrentTexture() const;

  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  float uScale = 1.0f;  // image width / texture width
  float vScale = 1.0f;  // image height / texture height
  float aspect = 1.0f;  // image height / image width
  std::vector<ComRef<IDirect3DTexture9>> textures;
  std::vector<float> delays;  // seconds per frame
  FrameCursor frame;
};
