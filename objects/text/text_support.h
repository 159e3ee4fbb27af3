#pragma once
#include <vector>

#include "player/textures/texture_set.h"

// a / b, or 0 when b is 0: text layouts divide by picture sizes read from the project,
// where a zero must not divide.
inline float DivideOrZero(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// Set i's current texture, or null when the set is missing or has none: the pass that
// would bind it is skipped.
inline IDirect3DTexture9* CurrentTextureOf(const std::vector<TextureSet>& sets, size_t i) {
  return i < sets.size() ? sets[i].CurrentTexture() : nullptr;
}
