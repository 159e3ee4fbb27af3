/*
 * Fills the glass ball's camera values, textures and square in plain memory, without a device.
 * Each Write routine walks its grid row by row, putting row y at bits + y * pitch so padded rows
 * land right, and takes each texel from a per-texel function: BumpTexel, GradientRow or MaskAlpha.
 * The swing value depends only on the motion phase it is given.
 */
#include "effects/lights/glass_ball_maps.h"

#include <cmath>
#include <cstring>

BallCamera BallCamera::For(unsigned int size, unsigned int depth, float tY, float sx) {
  const float s = static_cast<float>(size), d = static_cast<float>(depth);
  BallCamera camera;
  // With size 100 and a tY * sx of 1 the divisor is 1 and the distance is -600. A zero scale
  // product divides by zero, and the check below then keeps the default.
  const float distance = -600.0f / (s * 0.75f / 100.0f + 0.25f) / (tY * sx);
  if (std::isfinite(distance) && distance != 0.0f) camera.distance = distance;
  camera.c2 = (tY * s * sx / 100.0f * 1.105f + 0.385f) * 1.05f * (d * 0.5f / 100.0f + 1.0f);
  camera.c3 = d * 0.5f * 0.18f / 100.0f;
  camera.c4 = d * 0.5f * 0.125f / 100.0f + 0.125f;
  if (!std::isfinite(camera.c2)) camera.c2 = 0.0f;
  return camera;
}

float HemisphereHeight(int x, int y) {
  const int r2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
  return r2 <= 16384 ? std::sqrt(static_cast<float>(16384 - r2)) : 0.0f;
}

void BumpTexel(int x, int y, int16_t* u, int16_t* v) {
  const bool lastColumn = x == kBumpSide - 1;
  const int x1 = lastColumn ? x : x + 1, y1 = lastColumn ? y : y + 1;
  // 16297.466 scales atan's pi / 2 to 25600. On the last column both neighbours are the texel
  // itself, so U and V come out 0.
  const float h = HemisphereHeight(x, y);
  *u = static_cast<int16_t>(std::atan(h - HemisphereHeight(x1, y)) * 16297.466f);
  *v = static_cast<int16_t>(std::atan(h - HemisphereHeight(x, y1)) * 16297.466f);
}

void WriteBumpMap(uint8_t* bits, int pitch) {
  for (int y = 0; y < kBumpSide; ++y)
    for (int x = 0; x < kBumpSide; ++x) {
      int16_t uv[2];
      BumpTexel(x, y, &uv[0], &uv[1]);
      std::memcpy(bits + y * pitch + 4 * x, uv, sizeof uv);
    }
}

uint32_t GradientRow(unsigned long top, unsigned long bottom, int row) {
  uint32_t argb = 0;
  // COLORREF channels red, green, blue from the low byte up; ARGB has red at bit 16.
  for (int channel = 0; channel < 3; ++channel) {
    const int t = static_cast<int>(top >> (8 * channel) & 0xFF);
    const int b = static_cast<int>(bottom >> (8 * channel) & 0xFF);
    // Integer division truncates. Red going from 255 to 0 gives 255 - 128 = 127 at row 128, which
    // is placed at bit 16 as 0x007F0000.
    const uint32_t value = static_cast<uint32_t>(t + (b - t) * row / 255);
    argb |= value << (16 - 8 * channel);
  }
  return argb;
}

void WriteGradient(uint8_t* bits, int pitch, unsigned long top, unsigned long bottom) {
  for (int y = 0; y < 256; ++y) {
    const uint32_t colour = GradientRow(top, bottom, y);
    for (int x = 0; x < 256; ++x) std::memcpy(bits + y * pitch + 4 * x, &colour, sizeof colour);
  }
}

uint8_t MaskAlpha(int x, int y) {
  const int i = x - 512, j = y - 512;
  // 258064 is 508 squared, so (512, 4) lies on the circle and stays clear, while (512, 3) is
  // opaque.
  return i * i + j * j <= 258064 ? 0 : 255;
}

void WriteCircleMask(uint8_t* bits, int pitch) {
  for (int y = 0; y < kMaskSide; ++y)
    for (int x = 0; x < kMaskSide; ++x) bits[y * pitch + x] = MaskAlpha(x, y);
}

void WriteBallSquare(DX_V::PT2* out) {
  constexpr float h = 250.0f;
  out[0] = {-h, -h, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  out[1] = {-h, h, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  out[2] = {h, -h, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  out[3] = {h, h, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
}

float SwingValue(float phase) {
  const float p = phase * 0.5f;
  // The period is 2 in phase: phase 0 gives 1, phase 1 gives -1 and phase 2 gives 1 again.
  return 2.0f * std::fabs(2.0f * (p - std::floor(p)) - 1.0f) - 1.0f;
}
