#pragma once
#include <vector>

#include "core/params/custom_graph.h"
#include "particles_nodes/particle.h"
#include "player/render/strip_builder.h"
#include "player/render/vertex_formats.h"

// How a value runs along a curve: a start part and an end part of fixed lengths, and a
// middle part taking what is left of the curve's length.
struct CurveProfileParams {
  QXI_CustomGraph middle;
  QXI_CustomGraph end;
  QXI_CustomGraph start;
};

// The profile's nominal lengths in pixels.
struct CurveLengths {
  float middle = 0;
  float end = 0;
  float start = 0;
  float Total() const { return middle + end + start; }
};

// The profile at fraction `t` of a curve whose length factor is `lengthFactor`. A curve
// shorter than its start and end parts multiplies their graphs; a part of length 0 reads
// its graph at 1.
float ProfileValue(const CurveProfileParams& profile, const CurveLengths& lengths, float lengthFactor,
                   float t);

// The ribbon's look, shared by every curve of a frame.
struct CurveRibbonStyle {
  CurveLengths lengths;
  const CurveProfileParams* width = nullptr;
  const CurveProfileParams* opacity = nullptr;
  float ribbonWidth = 40;  // pixels
  bool normalise = true;   // t runs 0..1 over the curve rather than in curve units
  float pivotX = 0;        // the leaf's pivot factor: -0.5 starts the ribbon at the particle
  float cellAspect = 1;    // height over width of one atlas cell
  float uScale = 1;        // the texture's image-to-texture scale
  unsigned char alpha = 255;
};

// One curve's ribbon, built in `scratch`-owned room that only grows.
class CurveRibbon {
 public:
  // Samples the points of `curve`, trimmed to the visible part of `line` (its start
  // fraction to its end fraction), and shapes the strip. Answers the sample count: 0 when
  // nothing shows, else at most the point count and kMaxStripPoints.
  size_t Make(const ParticleList& curve, const PtclSysParticle& line, const CurveRibbonStyle& style);
  // The 4 vertices of each sample made last, for `line`.
  void WriteVertices(const PtclSysParticle& line, const CurveRibbonStyle& style, DX_V::PCT* out) const;
  // Its 5 triangles per segment, numbered from `base`.
  void WriteIndices(uint16_t base, uint16_t* out) const;

  size_t Samples() const { return count_; }
  // Sample i's place in the ribbon's frame (before the line's matrix) and its t.
  const StripPoint& Point(size_t i) const { return points_[i]; }
  float T(size_t i) const { return ts_[i]; }
  const StripSide& Side(size_t i) const { return sides_[i]; }

 private:
  void Add(const D3DXVECTOR3& at, float t);

  std::vector<StripPoint> points_;
  std::vector<StripSide> sides_;
  std::vector<float> ts_;
  std::vector<float> chord_;  // cumulative chord length per point of the curve
  size_t count_ = 0;
};
