/*
 * Computes the fake lake's geometry from its height fraction, and the clamped sizes that stored
 * values feed.
 */
#include "effects/lights/lake_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

QuadCorners LakeRegion(float width, float height, float h) {
  QuadCorners region;
  // With h = 0.25 on a 400-high picture the horizon sits at y 300, with v 0.75 there and 0.5 at
  // the bottom.
  const float horizon = (1.0f - h) * height;
  const float x[4] = {0.0f, 0.0f, width, width}, y[4] = {height, horizon, height, horizon};
  for (int i = 0; i < 4; ++i) {
    QuadCorners::Corner& c = region.corners[i];
    c.x = x[i];
    c.y = y[i];
    c.z = 0.0f;
    c.u = i < 2 ? 0.0f : 1.0f;
    c.v = i % 2 == 1 ? 1.0f - h : 1.0f - 2.0f * h;
  }
  return region;
}

void WriteLakePlane(DX_V::PT2* out, const QuadCorners& region, float tiling) {
  const int order[6] = {1, 0, 2, 1, 2, 3};
  for (int i = 0; i < 6; ++i) {
    const QuadCorners::Corner& c = region.corners[order[i]];
    const float bu = order[i] < 2 ? 0.01f : tiling;
    const float bv = order[i] % 2 == 1 ? 0.01f : tiling;
    out[i] = {c.x, c.y, 0.0f, bu, bv, c.u, c.v};
  }
}

void LakeBumpMatrix(float u, float* m) {
  const float x = u * 0.5f * 9.0f;
  m[0] = 0.04f * std::cos(x);
  m[1] = -0.04f * std::sin(x);
  m[2] = 0.04f * std::sin(x);
  m[3] = 0.04f * std::cos(x);
}

float StripHeight(float lakeHeight, float lightHeight, unsigned int extent, float h) {
  // The negated tests also send NaN to 0. Lake 100, light 400, extent 64 and h 0.25 give 64.
  if (!(h > 0.0f) || !(lightHeight > 0.0f)) return 0.0f;
  const float s = std::trunc(lakeHeight / lightHeight * static_cast<float>(extent) / h);
  return std::isfinite(s) ? std::clamp(s, 0.0f, lightHeight) : 0.0f;
}

unsigned int ReflectionSide(int detail, unsigned int most) {
  // Clamping the shift to 24 and shifting in 64 bits keeps the side from overflowing. Detail 3
  // gives 1024, which a `most` of 512 cuts to 512, and a `most` below 128 still gives 128.
  const int shift = std::clamp(detail, 0, 24);
  const uint64_t side = uint64_t{128} << shift;
  return static_cast<unsigned int>(std::clamp<uint64_t>(side, 128, std::max(128u, most)));
}
