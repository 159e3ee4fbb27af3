#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "player/render/quad_corners.h"

// The look-at camera of a scene context, with the orthographic projection that maps the
// picture's pixels onto the render target, fitted by the projection mode, and the zoom that
// makes the fill and stretch modes cover the letterbox.
struct ViewCamera {
  // Every matrix the identity, the view looking from (0, 0, -1) at the origin, y up.
  ViewCamera();

  // Fits a source of sourceWidth x sourceHeight into a targetWidth x targetHeight area,
  // stores the fit, sets the device's world, view and projection transforms and derives the
  // zoom for `mode`. Without `noScaling` the layout is scaled to the back buffer.
  void SetupProjection(uint32_t targetWidth, uint32_t targetHeight, uint32_t sourceWidth,
                       uint32_t sourceHeight, int mode, bool noScaling);
  // Stores 1 / zx, 1 / zy and the offsets; zoom = Translation(offsetX, offsetY, 0) x
  // Scaling(zx, zy, 1).
  void ApplyScaling(float zx, float zy, float offsetX, float offsetY);

  D3DXMATRIX fittedTransform;
  D3DXMATRIX zoom;
  D3DXMATRIX world;
  D3DXMATRIX view;
  D3DXMATRIX projection;
  struct ZoomRecord {
    float inverseX = 1, inverseY = 1, offsetX = 0, offsetY = 0;
  } zoomRecord;
  int fitMode = 0;
  uint32_t sourceWidth = 0;
  uint32_t sourceHeight = 0;
  float widthRatio = 1;   // w / fitted width
  float heightRatio = 1;  // h / fitted height
  float scale = 1;
  int fittedLeft = 0, fittedTop = 0, fittedRight = 0, fittedBottom = 0;
};
