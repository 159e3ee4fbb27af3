/*
 * Turns sprite records into quads. Corners come from the position, axes and half sizes, an area
 * bound limits how many sprites are drawn, and each sprite gets four vertices with position,
 * colour and texture coordinates after flips and strip frames. The strip cursor advances inside
 * the per-sprite loop, so the strip frame can change between sprites of one write.
 */
#include "objects/sprites/sprite_vertices.h"

#include <algorithm>
#include <utility>

#include "core/math/vector_routines.h"
#include "objects/sprites/base_sprite_prop.h"
#include "objects/sprites/sprite_particle.h"

namespace {

// A pair (at the minus edge, at the plus edge), swapped when flipped.
std::pair<float, float> Range(float minus, float plus, bool flip) {
  return flip ? std::make_pair(plus, minus) : std::make_pair(minus, plus);
}

void AdvanceStrip(DS_BaseSpriteProp& source, StripCursor& strip) {
  // The strip switches once more than one frame period has passed; at frameRate 10 that is after
  // 0.1 of frame time. A frameRate of 0 gives an infinite period, so the strip holds.
  if (source.frameTime - strip.switchTime > 1.0f / source.frameRate) {
    strip.frame = source.NextFrame(strip.frame);
    strip.switchTime = source.frameTime;
  } else if (strip.switchTime > source.frameTime) {
    // A frame time before the last switch means the clock restarted, so the switch time goes back
    // to 0.
    strip.switchTime = 0;
  }
}

}  // namespace

void SpriteCorners(const SpriteParticle& sprite, D3DXVECTOR3 (&corners)[4]) {
  const D3DXVECTOR3& p = sprite.position;
  const D3DXVECTOR3 u = sprite.axisU * sprite.halfWidth;
  const D3DXVECTOR3 v = sprite.axisV * sprite.halfHeight;
  // A sprite grown or moved past the float range has no finite corner: those go to 0.
  corners[0] = FiniteOrZero(p - u + v);
  corners[1] = FiniteOrZero(p - u - v);
  corners[2] = FiniteOrZero(p + u + v);
  corners[3] = FiniteOrZero(p + u - v);
}

FloatRect SpriteBounds(const SpriteParticle& sprite) {
  D3DXVECTOR3 c[4];
  SpriteCorners(sprite, c);
  const float left = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
  const float right = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  const float top = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
  const float bottom = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  // The rectangle is given as x, y, width and height.
  return {left, top, right - left, bottom - top};
}

uint32_t SpritesWithinDrawBound(const SpriteParticle* sprites, uint32_t count, float width, float height) {
  // The bound is kMaxSpriteSceneCovers times the scene's area, summed in double precision over
  // many sprites.
  const double bound = static_cast<double>(kMaxSpriteSceneCovers) * width * height;
  double drawn = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const FloatRect r = SpriteBounds(sprites[i]);
    // Only the part inside the scene counts, so a sprite 20 wide at x -10 adds 10 of width.
    const double w = std::min(r.x + r.width, width) - std::max(r.x, 0.0f);
    const double h = std::min(r.y + r.height, height) - std::max(r.y, 0.0f);
    if (w > 0 && h > 0) drawn += w * h;
    // Returning i leaves out the sprite that crossed the bound and every sprite after it.
    if (drawn > bound) return i;
  }
  return count;
}

void WriteSpriteVertices(DX_V::PCT* out, const SpriteParticle* sprites, uint32_t count,
                         DS_BaseSpriteProp& source, StripCursor& strip) {
  const bool flipU = source.flipHorizontal.Value() != 0;
  const bool flipV = source.flipVertical.Value() != 0;
  const float frames = static_cast<float>(source.StripFrames());
  for (uint32_t i = 0; i < count; ++i, out += 4) {
    const SpriteParticle& sprite = sprites[i];
    // ScaleAlpha is virtual, so each object decides how its timeline weighs the sprite's colour.
    const D3DCOLOR colour = source.ScaleAlpha(sprite.colour);
    const auto [vMinus, vPlus] = Range(sprite.texRect.vMinus, sprite.texRect.vPlus, flipV);
    auto [uMinus, uPlus] = Range(sprite.texRect.uMinus, sprite.texRect.uPlus, flipU);
    // A strip replaces the sprite's own U range with the current frame's slice, so frame 1 of 4
    // spans 0.25 to 0.5.
    if (source.stripAnimation) {
      AdvanceStrip(source, strip);
      const float frame = static_cast<float>(strip.frame);
      std::tie(uMinus, uPlus) = Range(frame / frames, (frame + 1) / frames, flipU);
    }
    D3DXVECTOR3 c[4];
    SpriteCorners(sprite, c);
    // The -V edge takes vPlus and the +V edge vMinus, so V runs opposite to the sprite's V axis.
    out[0] = {c[0].x, c[0].y, c[0].z, colour, uMinus, vPlus};
    out[1] = {c[1].x, c[1].y, c[1].z, colour, uMinus, vMinus};
    out[2] = {c[2].x, c[2].y, c[2].z, colour, uPlus, vPlus};
    out[3] = {c[3].x, c[3].y, c[3].z, colour, uPlus, vMinus};
  }
}

void WritePaddedTexCoords(DX_V::PCT* out, uint32_t count, float extentU, float extentV, bool flipU,
                          bool flipV) {
  // Only the extent holds picture, so an extent of 0.75 maps the quad onto 0 to 0.75; V is paired
  // with corners the same way as in WriteSpriteVertices.
  const auto [u0, u1] = Range(0, extentU, flipU);
  const auto [v0, v1] = Range(0, extentV, flipV);
  for (uint32_t i = 0; i < count; ++i, out += 4) {
    out[0].u = u0;
    out[0].v = v1;
    out[1].u = u0;
    out[1].v = v0;
    out[2].u = u1;
    out[2].v = v1;
    out[3].u = u1;
    out[3].v = v0;
  }
}
