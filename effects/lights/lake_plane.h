#pragma once
#include "player/render/quad_corners.h"
#include "player/render/vertex_formats.h"

// The fake lake's plain-memory pieces: the lake's region in the picture, its water plane,
// its bump matrix and the sizes that stored values feed.

// The lake of height h (a fraction of the height) at the bottom of a width x height
// picture: corners bottom-left, top-left (the horizon), bottom-right, top-right, textured
// with the band just above the horizon, mirrored (v 1 - h at the horizon, 1 - 2h at the
// bottom).
QuadCorners LakeRegion(float width, float height, float h);

// The plane as two triangles (corner 1, 0, 2) and (1, 2, 3), z 0: the region's texture
// coordinates as the second set, the first set (the bump map's) from 0.01 to `tiling`
// across it.
void WriteLakePlane(DX_V::PT2* out, const QuadCorners& region, float tiling);

// The bump matrix m00, m01, m10, m11 at clock time u: offsets of 0.04 turning at 4.5
// radians per unit.
void LakeBumpMatrix(float u, float* m);

// The height in pixels of the fading strip above the horizon: trunc(lakeHeight /
// lightHeight x extent / h), at most the light's height; 0 without a lake.
float StripHeight(float lakeHeight, float lightHeight, unsigned int extent, float h);

// The reflection copy's side, 128 << detail, kept within 128..most.
unsigned int ReflectionSide(int detail, unsigned int most);
