#pragma once
#include <cstdint>

#include "player/render/vertex_formats.h"

// The glass ball's plain-memory pieces: its camera values, the textures it makes and the
// square it draws, each written without a device.

// The perspective camera of the ball for ball size S and depth D (percent) and the
// texture and view scales tY and sx of the light's view.
struct BallCamera {
  float distance = -600.0f;
  float c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;

  // A scale product of 0 or a non-finite one keeps the distance at -600, so the view
  // matrix stays finite.
  static BallCamera For(unsigned int size, unsigned int depth, float tY, float sx);
};

// The bump map: 256 x 256 V16U16 texels, the slopes of a hemisphere of radius 128 centred
// at (128, 128), U the low half of each 32-bit texel. `pitch` is the row length in bytes.
constexpr int kBumpSide = 256;
float HemisphereHeight(int x, int y);
// U and V of texel (x, y): the angle of the drop to the right and downward neighbour,
// pi / 2 giving 25600; the last column compares each texel with itself.
void BumpTexel(int x, int y, int16_t* u, int16_t* v);
void WriteBumpMap(uint8_t* bits, int pitch);

// The background gradient: 256 rows of A8R8G8B8 from the COLORREF `top` to `bottom`, each
// channel truncated, alpha 0.
uint32_t GradientRow(unsigned long top, unsigned long bottom, int row);
void WriteGradient(uint8_t* bits, int pitch, unsigned long top, unsigned long bottom);

// The circle mask: 1024 x 1024 A8, alpha 0 within radius 508 of (512, 512), 255 beyond.
constexpr int kMaskSide = 1024;
uint8_t MaskAlpha(int x, int y);
void WriteCircleMask(uint8_t* bits, int pitch);

// The ball's square: 500 x 500 in the plane z = 0 facing the camera, both coordinate sets
// spanning 0..1, in strip order.
void WriteBallSquare(DX_V::PT2* out);

// The swing value of motion phase `phase`: a triangle wave in -1..1.
float SwingValue(float phase);
