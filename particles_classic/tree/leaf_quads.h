#pragma once
#include <d3dx9math.h>

#include "core/params/spread_params.h"
#include "particles_nodes/particle.h"
#include "player/render/vertex_formats.h"

// The tree leaf's quads, written into plain memory: four vertices per particle in list
// order, for the index pattern (0, 1, 2) and (2, 1, 3).
struct LeafQuadStyle {
  float width = 1;   // the leaf's size
  float aspect = 1;  // height over width: atlas columns x the texture's aspect / rows
  float pivotX = 0;  // pivot factors: 0 centres the quad on the particle
  float pivotY = 0;
  D3DXMATRIX direction;  // the stretch axis's rotation
  const GraphSpreadParam* stretch = nullptr;
  unsigned char alpha = 255;  // the colour list's alpha byte
  float uScale = 1;           // the texture's image-to-texture scales
  float vScale = 1;
  bool flipU = false;
  bool flipV = false;
};

// The quads of the first `count` particles (count <= particles.size()). Draws one rand()
// per particle for the stretch.
void WriteLeafQuads(DX_V::PCT* out, const ParticleList& particles, size_t count, const LeafQuadStyle& style);
