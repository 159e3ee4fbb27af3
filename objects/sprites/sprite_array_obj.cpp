/*
 * Runs the plain sprite object during play. Each update steps the picture's frames, moves the
 * sprites and decides whether their vertices are rewritten. The object also answers the renderer's
 * and scene's queries from the clone and its sprites.
 */
#include "objects/sprites/sprite_array_obj.h"

#include <algorithm>

#include "objects/sprites/base_sprite_prop.h"
#include "objects/sprites/sprite_picture.h"
#include "player/document/doc_res_manager.h"

bool SpriteImageFrames::Step(const std::vector<float>& durations, float animTime) {
  if (durations.empty()) return false;
  const size_t n = durations.size();
  // `current % n` keeps the index in range for a shorter list. With durations {0.1, 0.2} at frame
  // 0, the frame switches to 1 once 0.1 has passed since lastSwitch.
  if (animTime - lastSwitch < durations[current % n]) return false;
  lastSwitch = animTime;
  current = static_cast<uint32_t>((current + 1) % n);
  return true;
}

DS_SpriteArrayObj::DS_SpriteArrayObj(DS_BaseSpriteProp* source)
    : ParticleGeomArray(source), DS_ABObj(source) {
  // The frames are loaded before BindCount because binding makes the sprites at once, and CountSet
  // may then write vertices that read the frame extents.
  frames = LoadSpriteFrames(*source);
  BindCount();
  DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr);
  if (document && !source->secondImage.Value().name.empty()) {
    const LoadedImage& second = document->GetImageTextures(source->secondImage);
    if (!second.textures.empty()) secondTexture = second.textures.front();
  }
}

void DS_SpriteArrayObj::Restart() {
  DS_ABObj::Restart();
  // Only the restartable state words go back to zero; position, pulse and colour stay.
  for (SpriteParticle& sprite : Sprites()) sprite.ResetState();
}

void DS_SpriteArrayObj::Update(float time) {
  DS_BaseSpriteProp& source = Source();
  // The flag is cleared before any sprite moves, so it reports only this frame's jumps.
  source.particleEventFlag = 0;
  StepSprites(time);
  const bool frameChanged = imageFrames.Step(frames.delays, source.AnimTime());
  // With static frames, vertices are rewritten only when the picture's frame changes, and CountSet
  // covers newly made sprites.
  if (source.staticFrames.Value() == 0 || frameChanged) WriteVertices();
}

void DS_SpriteArrayObj::CountSet() {
  if (Source().staticFrames.Value() != 0) WriteVertices();
}

void DS_SpriteArrayObj::WriteVertices() {
  const DS_BaseSpriteProp& source = Source();
  const bool padded = source.textureMode == 2;
  const bool flipU = source.flipHorizontal.Value() != 0;
  const bool flipV = source.flipVertical.Value() != 0;
  written_ = BuildVertices([&](DX_V::PCT* out, uint32_t count) {
    // The padded texture's extents overwrite each sprite's texture coordinates inside the same
    // buffer lock.
    if (padded) WritePaddedTexCoords(out, count, frames.uScale, frames.vScale, flipU, flipV);
  });
}

void DS_SpriteArrayObj::RefreshViewRect() { Source().SyncViewRectPixels(); }

bool DS_SpriteArrayObj::HitTest(POINT point) {
  return Source().HitTest(static_cast<float>(point.x), static_cast<float>(point.y));
}

bool DS_SpriteArrayObj::CollectScreenRects(std::vector<FloatRect>& rects) {
  for (const SpriteParticle& sprite : Sprites()) rects.push_back(SpriteBounds(sprite));
  return false;
}

UINT DS_SpriteArrayObj::ParticleCount() const {
  const int n = Source().GetParticleCount();
  // The count is capped at the sprites last written, so no quad beyond them is drawn, and a count
  // of zero or less draws nothing.
  return n <= 0 ? 0 : std::min<UINT>(static_cast<UINT>(n), written_);
}

int DS_SpriteArrayObj::BlendMode() const { return Source().blendMode.Value(); }
