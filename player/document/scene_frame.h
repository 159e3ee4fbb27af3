#pragma once
#include <cstdint>

#include "player/render/quad_corners.h"

// Where the document's scene lies on the screen, and its size in scene pixels.
struct SceneFrame {
  QuadCorners corners;
  int32_t width = 0;
  int32_t height = 0;
};

// The current document's scene frame; with no document current, a default frame kept for
// the whole process.
const SceneFrame& GetCurrentSceneFrame();
