/*
 * Sets up the background quad through ColourRect: Build fixes the texture coordinates and SetSize
 * the positions.
 */
#include "player/render/image_quad.h"

#include "player/render/quad_corners.h"

void ImageQuad::Build() {
  CreateQuadVertexBufferPT();
  EditCorners<DX_V::PT>([](DX_V::PT* v) {
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    // Positions stay zero until SetSize moves the corners.
    for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0, uv[i][0], uv[i][1]};
  });
}

void ImageQuad::SetSize(float width, float height) {
  const QuadCorners rect = QuadCorners::Rect(width, height);
  D3DXVECTOR3 corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = {rect.corners[i].x, rect.corners[i].y, 0};
  SetCorners(corners);
}
