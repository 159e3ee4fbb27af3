#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "objects/generators/sprite_quads.h"
#include "player/render/meshes.h"
#include "player/scene/render_object.h"

class DS_ParticleGenerator;

// One sprite layer: the quads as the generator wrote them (plain memory, read by tests and
// copied into the mesh when the layer is closed), each sprite's rectangle, and the count.
struct SpriteLayer {
  DS_IndexedMesh<DX_V::PCT> mesh;
  std::vector<DX_V::PCT> vertices;
  std::vector<FloatRect> rects;
  uint32_t count = 0;
};

// The run-time object of every particle generator. It owns the generator's clone, which
// binds to it on construction (textures, effect, layers) and then fills and draws its
// sprite layers. Layer buffers only grow: a frame allocates nothing once they are large
// enough, and every sprite is drawn, in batches of kMaxQuads quads.
class DS_ParticlesObj : public DS_ABObj {
 public:
  // Takes the generator and binds it.
  explicit DS_ParticlesObj(DS_ParticleGenerator* generator);

  void Draw(DS_ABRender& renderer) override;
  // None while disabled, otherwise one when the generator reads the picture beneath.
  int NeedsPrepass() const override;
  void Update(float time) override;
  // Every sprite's rectangle, layer by layer; never the whole scene.
  bool CollectScreenRects(std::vector<FloatRect>& rects) override;

  // Layers with no sprites, replacing any there were.
  void SetLayerCount(size_t layers);
  size_t LayerCount() const { return layers_.size(); }
  SpriteLayer& Layer(size_t layer) { return *layers_[layer]; }
  const SpriteLayer& Layer(size_t layer) const { return *layers_[layer]; }

  // n sprites (at most kMaxObjectSprites) in the layer, with room for their quads; new
  // rectangles are zero.
  void SetLayerSize(size_t layer, uint32_t n);
  // Whether the layer can be written: false for a layer past the count.
  bool LockLayer(size_t layer) const { return layer < layers_.size(); }
  // The quad of sprite `index` and its rectangle; an index at or past the count is ignored.
  void SetSprite(size_t layer, uint32_t index, const SpriteQuad& quad);
  // Copies the written quads into the layer's mesh.
  void UnlockLayer(size_t layer);

  DS_ParticleGenerator* Generator() const { return generator_; }

 private:
  DS_ParticleGenerator* generator_;  // owned through the base
  std::vector<std::unique_ptr<SpriteLayer>> layers_;
};

struct GenParticle;
class SmartCOLORREF;

// The colour of a generator sprite: the colour's red, green and blue with alpha = its alpha
// byte x `opacity` / 255.
D3DCOLOR GeneratorColour(const SmartCOLORREF& colour, float opacity);
// A sprite centred on the particle, channel 1 x `size` wide and high, coloured with the
// alpha weighed by channel 2 x `opacity`.
void SetParticleSprite(DS_ParticlesObj& object, size_t layer, uint32_t index, const GenParticle& particle,
                       float size, float opacity, const SmartCOLORREF& colour);
// Into layer 0: a sprite of channel 1 x `xSize` by channel 1 x `ySize`, turned about the
// depth axis by channel 4 (radians), coloured as above.
void SetRotatedParticleSprite(DS_ParticlesObj& object, uint32_t index, const GenParticle& particle,
                              float xSize, float ySize, float opacity, const SmartCOLORREF& colour);
