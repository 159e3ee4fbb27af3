#pragma once
#include <d3dx9math.h>

#include <cstdint>

#include "player/render/float_rect.h"
#include "player/render/vertex_formats.h"

class DS_BaseSpriteProp;
struct SpriteParticle;

// The sprite vertex builders. They write plain memory only; the mesh locks its buffer and
// calls them, so each can be tested and measured without a device.

// Which strip frame the sprites show, and the frame clock's time when it last changed.
struct StripCursor {
  float switchTime = 0;
  uint32_t frame = 0;
};

// The quad corners of a sprite, in vertex order: P - U + V, P - U - V, P + U + V, P + U - V,
// with U and V its axes times its half sizes; a coordinate that is not finite is 0.
void SpriteCorners(const SpriteParticle& sprite, D3DXVECTOR3 (&corners)[4]);
// The axis-aligned rectangle around those corners.
FloatRect SpriteBounds(const SpriteParticle& sprite);

// The most one sprite object draws in a frame: its sprites' rectangles inside the scene,
// added up, come to at most this many times the scene's area. A sane project stays far
// below it (a screen of fog is a few times the scene); without it a hostile size or clock
// could make one object fill the screen tens of thousands of times a frame.
constexpr float kMaxSpriteSceneCovers = 32;

// How many of sprites [0, count), taken in order, fit that bound in a scene of `width` x
// `height`: a sprite wholly outside the scene costs nothing.
uint32_t SpritesWithinDrawBound(const SpriteParticle* sprites, uint32_t count, float width, float height);

// Four vertices for each of sprites [0, count): corners as above, the colour through the
// source's ScaleAlpha, and the texture ranges with the source's flips. With strip frames
// on, the u range is the current strip frame's; before each sprite the strip moves on once
// more than 1 / frameRate of the frame clock has passed since its last change (and the
// change time falls back to 0 when the clock went back).
void WriteSpriteVertices(DX_V::PCT* out, const SpriteParticle* sprites, uint32_t count,
                         DS_BaseSpriteProp& source, StripCursor& strip);

// Every quad's texture coordinates become the used part of a padded texture: (0, extent V),
// (0, 0), (extent U, extent V), (extent U, 0), 0 and the extent swapped by each flip.
void WritePaddedTexCoords(DX_V::PCT* out, uint32_t count, float extentU, float extentV, bool flipU,
                          bool flipV);
