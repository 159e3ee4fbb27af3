/*
 * Keeps the mesh's sprite list matched to the source's count, steps the clocks and moves every
 * sprite each frame, and hands the sprites to the vertex writer within the area bound.
 */
#include "objects/sprites/particle_geom_array.h"

#include <algorithm>

#include "objects/sprites/base_sprite_prop.h"
#include "objects/sprites/sprite_picture.h"

void ParticleGeomArray::BindCount() {
  countBinding_.BindValue(&ParticleGeomArray::SetCount, &source_->count);
}

void ParticleGeomArray::SetCount(unsigned int n) {
  // The clamp means a huge stored count never makes more than kMaxObjectSprites sprites.
  n = std::min<unsigned int>(n, kMaxObjectSprites);
  if (n != 0) AllocateQuadBatches(n);
  if (sprites_.size() < n) {
    // The picture is loaded only when new sprites are needed, and each new sprite takes its aspect
    // from it.
    const float aspect = LoadSpriteFrames(*source_).aspect;
    sprites_.reserve(n);
    while (sprites_.size() < n) {
      sprites_.emplace_back(*source_, aspect);
      source_->InitParticle(sprites_.back());
    }
  }
  // This drops the surplus from the end; when the list has just grown it erases nothing.
  sprites_.erase(sprites_.begin() + n, sprites_.end());
  CountSet();
}

void ParticleGeomArray::StepSprites(float t) {
  source_->StepClocks(t);
  for (SpriteParticle& sprite : sprites_) source_->UpdateParticle(sprite);
}

uint32_t ParticleGeomArray::SpritesToWrite() const {
  const uint32_t n = std::min<uint32_t>(source_->count.Value(), kMaxObjectSprites);
  // A count the buffers were not made for: nothing until they are.
  if (VertexCount() / 4 != n || n > sprites_.size()) return 0;
  // The result may stop short of n once the sprites' on-screen area passes the bound.
  return SpritesWithinDrawBound(sprites_.data(), n, SceneWidth(), SceneHeight());
}

void ParticleGeomArray::WriteSprites(DX_V::PCT* out, uint32_t n) {
  WriteSpriteVertices(out, sprites_.data(), n, *source_, strip_);
}
