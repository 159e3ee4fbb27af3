#pragma once

// A rectangle as x, y, width, height.
struct FloatRect {
  float x, y, width, height;
};
