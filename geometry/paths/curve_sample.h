#pragma once
#include <d3dx9math.h>

#include <cstddef>
#include <vector>

#include "core/math/vector_routines.h"

// One sample of a sampled curve. `length` is the segment to the next sample and
// `cumulative` the curve length at that segment's end; both are 0 on the last sample.
struct CurveSample {
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 direction{0, 0, 0};  // a unit vector, except where a curve says otherwise
  float length = 0;
  float cumulative = 0;
};

// Sampling is bounded: a path holds at most this many samples and is cut at whole
// segments past it, so that a stored path with a huge point count costs no more than this.
constexpr size_t kMaxCurveSamples = size_t{1} << 20;

// The unit direction of segment i (from sample i to i + 1). A zero-length segment takes
// sample i's own direction, or (1, 0, 0) when that is zero, so no caller divides by 0.
D3DXVECTOR3 SegmentDirection(const std::vector<CurveSample>& samples, size_t i);

// Gives every sample but the last the length of its segment and the cumulative length at
// its end (the last keeps 0 and 0); returns the total.
float FillSegmentLengths(std::vector<CurveSample>& samples);
