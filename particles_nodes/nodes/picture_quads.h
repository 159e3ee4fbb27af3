#pragma once
#include <d3dx9math.h>

#include "particles_nodes/particle.h"
#include "player/render/vertex_formats.h"

// The picture nodes' vertices, written into plain memory: four per particle, in the
// particles' order, in the quad order (0, 1, 2) and (2, 1, 3).

struct PictureQuadStyle {
  D3DXVECTOR3 edgeX{1, 0, 0};  // the quad's full edges before the particle's matrix
  D3DXVECTOR3 edgeY{0, 1, 0};
  D3DXVECTOR3 anchor{0, 0, 0};      // the centre before the particle's matrix
  unsigned long colour = 0xFFFFFF;  // COLORREF, red in the low byte
  unsigned char opacity = 255;
  float cellWidth = 1;  // one atlas cell in texture coordinates
  float cellHeight = 1;
  bool flipU = false;
  bool flipV = false;
  float screenWidth = 1;  // for the background coordinates
  float screenHeight = 1;
};

// The node colour weighed by the particle's colour factors, and the opacity by its alpha
// and its parent's world alpha; each byte saturates.
D3DCOLOR PictureQuadColour(const PictureQuadStyle& style, const PtclSysParticle& particle);

// Every particle's quad; answers whether one of them asked for the background, whose
// screen coordinates then go into its second pair.
bool WritePictureQuads(DX_V::PCT2* out, const ParticleList& particles, const PictureQuadStyle& style);

// The radial glow's quads: `quadSize` square about each particle's origin, in the option's
// colour, its alpha the opacity times the particle's world alpha.
void WriteRadialGlowQuads(DX_V::PCT2* out, const ParticleList& particles, float quadSize,
                          unsigned long colour, unsigned char opacity);
