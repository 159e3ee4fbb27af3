#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "core/params/scaled_blocks.h"
#include "player/render/vertex_formats.h"

class ParticleSystemParams;

// Plain-memory geometry of the ribbons that line systems draw along their paths: one
// cross-section per sample and one quad between consecutive cross-sections.

// One cross-section of a ribbon. The edges are valid once `edgesSet` is 1.
struct LinePoint {
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 tangent{1, 0, 0};  // only x and y give the side vector
  D3DXVECTOR3 edgeA{0, 0, 0};
  D3DXVECTOR3 edgeB{0, 0, 0};
  float red = 1, green = 1, blue = 1, alpha = 1;
  float v = 0;
  float edgesSet = 0;
};

// The taper of a FourPercentParams at x in 0..1: a ramp from the start scale up to 1 below
// the start fraction, a ramp from 1 down to the end scale above the end fraction, else 1.
// A ramp of no width gives its end value.
float Taper(float x, const FourPercentParams& taper);

// `taper` at x / length; untapered (1) when there is no length to measure by.
float TaperOver(float x, float length, const FourPercentParams& taper);

// The length of one texture repeat along a ribbon: its width x the aspect of the block's
// first texture set (1 without one). A ribbon with a period of 0 has v = 0 throughout.
float TexturePeriod(float width, const ParticleSystemParams& block);
inline float TextureV(float distance, float period) { return period > 0 ? distance / period : 0.0f; }

// The colour of a cross-section: the block's first colour with `alpha` (0..1).
void SetPointColour(LinePoint& point, const ParticleSystemParams& block, float alpha);

// Edges of `point` at `halfWidth` across its own tangent.
void SetEdges(LinePoint& point, float halfWidth);

// The quad between prev and cur: vertices cur.edgeA, prev.edgeA, cur.edgeB, prev.edgeB,
// u 1 on edge A and 0 on edge B. When the segment has a length, cur's edges are set with a
// mitre that keeps the width measured across the segment; a zero-length segment makes cur
// a copy of prev.
void BuildSegmentQuad(DX_V::PCT* out, const LinePoint& prev, LinePoint& cur, float width);
// As BuildSegmentQuad, with cur's edges square to the segment (no mitre).
void BuildShotSegmentQuad(DX_V::PCT* out, const LinePoint& prev, LinePoint& cur, float width);
// Cur's edges from its own tangent, whatever the segment's length.
void BuildShotEndQuad(DX_V::PCT* out, const LinePoint& prev, LinePoint& cur, float width);
