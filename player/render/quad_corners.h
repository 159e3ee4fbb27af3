#pragma once

// The four corners of a screen rectangle with texture coordinates, in triangle-strip
// order: bottom-left, top-left, bottom-right, top-right.
struct QuadCorners {
  struct Corner {
    float x, y, z, u, v;
  };

  // Every x and y 0, z 1, texture coordinates (0, 1), (0, 0), (1, 1), (1, 0).
  QuadCorners();
  // The rectangle (0, 0)-(width, height): (0, height), (0, 0), (width, height), (width, 0),
  // with the default z and texture coordinates.
  static QuadCorners Rect(float width, float height);

  // Resets, then spans the back buffer: (0, H), (0, 0), (W, H), (W, 0).
  void SetFullScreen();
  // The largest rectangle of the source's aspect ratio centred in a width x height area,
  // with the default z and texture coordinates.
  void SetFitted(float sourceWidth, float sourceHeight, float width, float height);
  // Scales a layout made for a w x h area to the back buffer; an empty area leaves the
  // corners as they are.
  void ScaleToBackBuffer(float w, float h);

  Corner corners[4];
};
