#pragma once

// The four corners of a screen rectangle with their texture coordinates, in triangle-strip
// order: bottom-left, top-left, bottom-right, top-right.
struct QuadCorners {
  struct Corner {
    float x, y, z, u, v;
  };

  // All x and y 0, z 1, the texture corners (0, 1), (0, 0), (1, 1), (1, 0).
  QuadCorners()
      : corners{{0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
                {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                {0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
                {0.0f, 0.0f, 1.0f, 1.0f, 0.0f}} {}

  Corner corners[4];
};
