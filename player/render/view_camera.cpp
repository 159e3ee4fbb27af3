/*
 * Keeps the matrices that place a picture on the render target. SetupProjection fits the source
 * size into the target with QuadCorners::SetFitted, records the fitted edges and the scale, and
 * builds an orthographic projection over the target's pixels. It then pushes world, view and
 * projection to the current device if there is one. Last, it hands ApplyScaling a zoom derived
 * from the fit mode.
 */
#include "player/render/view_camera.h"

#include "player/render/device.h"
#include "player/textures/texture_helpers.h"

namespace {

// a / b, and 1 where an empty fit or source would divide by zero.
float Ratio(float a, float b) { return b > 0 && a > 0 ? a / b : 1.0f; }

}  // namespace

ViewCamera::ViewCamera() {
  D3DXMatrixIdentity(&fittedTransform);
  D3DXMatrixIdentity(&zoom);
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&projection);
  const D3DXVECTOR3 eye(0, 0, -1), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
}

void ViewCamera::SetupProjection(uint32_t targetWidth, uint32_t targetHeight, uint32_t srcWidth,
                                 uint32_t srcHeight, int mode, bool noScaling) {
  // An empty target returns before any field changes, so the previous fit stays.
  if (targetWidth == 0 || targetHeight == 0) return;  // nothing to fit into
  const float tw = static_cast<float>(targetWidth);
  const float th = static_cast<float>(targetHeight);
  fitMode = mode;
  sourceWidth = srcWidth;
  sourceHeight = srcHeight;
  const float sw = static_cast<float>(srcWidth);
  const float sh = static_cast<float>(srcHeight);

  QuadCorners corners;
  corners.SetFitted(sw, sh, tw, th);
  // Corners are read in the order (x, y+h), (x, y), (x+w, y+h), (x+w, y), hence these indices;
  // each edge is truncated to int.
  fittedLeft = static_cast<int>(corners.corners[0].x);
  fittedTop = static_cast<int>(corners.corners[1].y);
  fittedRight = static_cast<int>(corners.corners[3].x);
  fittedBottom = static_cast<int>(corners.corners[2].y);
  const float fw = static_cast<float>(fittedRight - fittedLeft);
  const float fh = static_cast<float>(fittedBottom - fittedTop);
  // If the fitted width fills the target, scale is source width over target width, else source
  // height over target height. For example, a 960 by 720 fit of a 640 by 480 source in a 1280 by
  // 720 target gives 480 / 720, about 0.667.
  scale = fw == tw ? Ratio(sw, tw) : Ratio(sh, th);

  if (!noScaling) corners.ScaleToBackBuffer(tw, th);
  // Bottom is th and top is 0, so y grows downward as pixel rows do; z is kept within plus or
  // minus 5000.
  D3DXMatrixOrthoOffCenterLH(&projection, 0, tw, th, 0, -5000, 5000);

  float w = tw, h = th;
  if (!noScaling) {
    const D3DSURFACE_DESC backBuffer = GetBackBufferDesc();
    w = static_cast<float>(backBuffer.Width);
    h = static_cast<float>(backBuffer.Height);
  }
  widthRatio = Ratio(w, fw);
  heightRatio = Ratio(h, fh);

  D3DXMATRIX scaling, translation;
  D3DXMatrixScaling(&scaling, 1 / scale, 1 / scale, 1);
  // The fitted top-left corner, scaled to the back buffer, is divided back by the
  // back-buffer-to-target ratio; with noScaling both ratios are 1.
  D3DXMatrixTranslation(&translation, corners.corners[1].x / (w / tw), corners.corners[1].y / (h / th), 0);
  D3DXMatrixMultiply(&fittedTransform, &scaling, &translation);

  if (IDirect3DDevice9* device = CurrentDevice()) {
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }

  const float x0 = static_cast<float>(fittedLeft);
  const float y0 = static_cast<float>(fittedTop);
  float zx = 1, zy = 1;
  if (mode == 2) {  // fill, uniform
    // Uniform fill zooms both axes by the letterboxed axis's ratio of full size to fitted size.
    // For example, x0 160 and fw 960 give (320 + 960) / 960, about 1.333.
    zx = zy = x0 != 0 ? Ratio(2 * x0 + fw, fw) : Ratio(2 * y0 + fh, fh);
  } else if (mode == 0 || mode == 3) {  // stretch
    zx = Ratio(2 * x0 + fw, fw);
    zy = Ratio(2 * y0 + fh, fh);
  }
  // The offset is half the zoom's growth in source units, divided by the zoom because ApplyScaling
  // translates before it scales. For example, zx 1.333 and sw 640 give about -80. Other modes keep
  // a zoom of 1 and offsets of 0.
  ApplyScaling(zx, zy, 0.5f * (1 - zx) * sw / zx, 0.5f * (1 - zy) * sh / zy);
}

void ViewCamera::ApplyScaling(float zx, float zy, float offsetX, float offsetY) {
  zoomRecord = {1 / zx, 1 / zy, offsetX, offsetY};
  D3DXMATRIX translation, scaling;
  D3DXMatrixTranslation(&translation, offsetX, offsetY, 0);
  D3DXMatrixScaling(&scaling, zx, zy, 1);
  // Translating first means a point p becomes (p + offset) times the zoom.
  D3DXMatrixMultiply(&zoom, &translation, &scaling);
}
