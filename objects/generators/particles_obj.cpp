/*
 * Implements the run-time particle object, which forwards drawing, prepass queries and time
 * updates to the generator it was built with, and holds the sprite layers that generator fills. A
 * generator sizes a layer with SetLayerSize and writes quads through SetSprite, often via
 * SetParticleSprite or SetRotatedParticleSprite. UnlockLayer then copies the quads into the
 * layer's mesh. Each sprite's rectangle is kept beside its quad for CollectScreenRects.
 */
#include "objects/generators/particles_obj.h"

#include <algorithm>
#include <cstring>

#include "core/params/colour_params.h"
#include "objects/generators/particle_generator.h"

DS_ParticlesObj::DS_ParticlesObj(DS_ParticleGenerator* generator)
    : DS_ABObj(generator), generator_(generator) {
  // Binding happens during construction, so the generator can set up its layers before any Update
  // or Draw.
  if (generator_) generator_->BindRenderObject(*this);
}

void DS_ParticlesObj::Draw(DS_ABRender& renderer) { generator_->Draw(renderer, *this); }

int DS_ParticlesObj::NeedsPrepass() const { return IsEnabled() && generator_->UsesBlendTexture() ? 1 : 0; }

void DS_ParticlesObj::Update(float time) { generator_->Advance(time, *this); }

bool DS_ParticlesObj::CollectScreenRects(std::vector<FloatRect>& rects) {
  for (const auto& layer : layers_) rects.insert(rects.end(), layer->rects.begin(), layer->rects.end());
  // False: the collected rectangles stand for the object, not the whole scene.
  return false;
}

void DS_ParticlesObj::SetLayerCount(size_t layers) {
  layers_.clear();
  for (size_t i = 0; i < layers; ++i) layers_.push_back(std::make_unique<SpriteLayer>());
}

void DS_ParticlesObj::SetLayerSize(size_t layer, uint32_t n) {
  if (layer >= layers_.size()) return;
  SpriteLayer& l = *layers_[layer];
  // The count is clamped before any buffer is sized, so a large request holds at most
  // kMaxObjectSprites sprites.
  n = std::min(n, kMaxObjectSprites);
  // A zero count allocates no mesh batches but still empties the buffers.
  if (n > 0) l.mesh.AllocateQuadBatches(n);
  // Four vertices per sprite, with the product computed in size_t.
  l.vertices.resize(4 * static_cast<size_t>(n));
  l.rects.resize(n, FloatRect{0, 0, 0, 0});
  l.count = n;
}

void DS_ParticlesObj::SetSprite(size_t layer, uint32_t index, const SpriteQuad& quad) {
  if (layer >= layers_.size() || index >= layers_[layer]->count) return;
  SpriteLayer& l = *layers_[layer];
  std::copy(quad, quad + 4, l.vertices.begin() + 4 * static_cast<size_t>(index));
  l.rects[index] = QuadBounds(quad);
}

void DS_ParticlesObj::UnlockLayer(size_t layer) {
  if (layer >= layers_.size()) return;
  SpriteLayer& l = *layers_[layer];
  const size_t vertices = 4 * static_cast<size_t>(l.count);
  // Copying needs the mesh to hold every written vertex; if it is smaller, or the layer is empty,
  // the mesh is left as it was.
  if (vertices == 0 || l.mesh.VertexCount() < vertices) return;
  l.mesh.WriteVertexData(
      [&](DX_V::PCT* out) { std::memcpy(out, l.vertices.data(), vertices * sizeof(DX_V::PCT)); });
}

D3DCOLOR GeneratorColour(const SmartCOLORREF& colour, float opacity) {
  // Example: an alpha byte of 255 at opacity 0.5 gives alpha 0.5.
  return PackSpriteColour(colour.Value(), colour.Alpha() * opacity / 255.0f);
}

void SetParticleSprite(DS_ParticlesObj& object, size_t layer, uint32_t index, const GenParticle& particle,
                       float size, float opacity, const SmartCOLORREF& colour) {
  SpriteQuad quad;
  // Example: a size channel of 0.5 with size 40 gives a 20-pixel square.
  const float side = particle.channels[kSizeChannel] * size;
  MakeSpriteQuad(quad, particle.position.x, particle.position.y, particle.position.z, side, side);
  SetQuadColour(quad, GeneratorColour(colour, particle.channels[kOpacityChannel] * opacity));
  object.SetSprite(layer, index, quad);
}

void SetRotatedParticleSprite(DS_ParticlesObj& object, uint32_t index, const GenParticle& particle,
                              float xSize, float ySize, float opacity, const SmartCOLORREF& colour) {
  const float scale = particle.channels[kSizeChannel];
  D3DXVECTOR3 first, second;
  // Each axis is scaled separately so width and height can differ before the quad is built at
  // scale 1.
  TurnedAxes(particle.channels[kSpinChannel], first, second);
  first *= scale * xSize;
  second *= scale * ySize;
  SpriteQuad quad;
  MakeOrientedSpriteQuad(quad, particle.position, first, second, 1.0f);
  SetQuadColour(quad, GeneratorColour(colour, particle.channels[kOpacityChannel] * opacity));
  object.SetSprite(0, index, quad);
}
