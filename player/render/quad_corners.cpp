#include "player/render/quad_corners.h"

#include "player/textures/texture_helpers.h"

QuadCorners::QuadCorners() : corners{{0, 0, 1, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 0}} {}

QuadCorners QuadCorners::Rect(float width, float height) {
  QuadCorners rect;
  rect.corners[0].y = height;
  rect.corners[2].x = width;
  rect.corners[2].y = height;
  rect.corners[3].x = width;
  return rect;
}

void QuadCorners::SetFullScreen() {
  const D3DSURFACE_DESC backBuffer = GetBackBufferDesc();
  *this = Rect(static_cast<float>(backBuffer.Width), static_cast<float>(backBuffer.Height));
}

void QuadCorners::SetFitted(float sourceWidth, float sourceHeight, float width, float height) {
  const float b = height / width;
  // A source without a size takes the area's own shape rather than a NaN layout.
  const float a = sourceWidth > 0 && sourceHeight > 0 ? sourceHeight / sourceWidth : b;
  float x0, y0, x1, y1;
  if (a > b) {  // the source is taller: bars at the sides
    x0 = (width - height / a) * 0.5f;
    y0 = 0;
    x1 = x0 + height / a;
    y1 = height;
  } else {
    x0 = 0;
    y0 = (height - width * a) * 0.5f;
    x1 = width;
    y1 = y0 + width * a;
  }
  *this = QuadCorners();
  corners[0].x = x0, corners[0].y = y1;
  corners[1].x = x0, corners[1].y = y0;
  corners[2].x = x1, corners[2].y = y1;
  corners[3].x = x1, corners[3].y = y0;
}

void QuadCorners::ScaleToBackBuffer(float w, float h) {
  if (!(w > 0 && h > 0)) return;  // no layout to scale; dividing by it would give NaN corners
  const D3DSURFACE_DESC backBuffer = GetBackBufferDesc();
  const float sx = static_cast<float>(backBuffer.Width) / w;
  const float sy = static_cast<float>(backBuffer.Height) / h;
  for (Corner& c : corners) {
    c.x *= sx;
    c.y *= sy;
  }
}
