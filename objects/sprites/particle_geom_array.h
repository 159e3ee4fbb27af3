#pragma once
#include <cstdint>
#include <vector>

#include "core/params/param_bindings.h"
#include "objects/sprites/sprite_particle.h"
#include "objects/sprites/sprite_vertices.h"
#include "player/render/ab_render.h"
#include "player/render/meshes.h"

class DS_BaseSpriteProp;

// An indexed quad mesh of sprites, with the second part the renderer draws over it: the
// same triangles again.
template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
 public:
  SpriteArrayDrawable::Range SecondPart() const { return {D3DPT_TRIANGLELIST, this->VertexCount()}; }
};

// The sprite mesh of a sprite object: it owns the sprites and writes their quads.
//
// The sprite list follows the source's `count` (at most kMaxObjectSprites) for the mesh's
// life: new sprites are made and placed by the source's InitParticle, surplus ones go from
// the end. Buffers are made again only when the count passes their capacity, so a frame
// allocates nothing; every sprite is drawn, in batches of kMaxQuads quads.
class ParticleGeomArray : public DS_SpriteArrayT<DX_V::PCT> {
 public:
  explicit ParticleGeomArray(DS_BaseSpriteProp* source) : source_(source) {}
  ParticleGeomArray(const ParticleGeomArray&) = delete;
  ParticleGeomArray& operator=(const ParticleGeomArray&) = delete;
  virtual ~ParticleGeomArray() = default;

  // Binds the source's count to SetCount, which makes the sprites at once.
  void BindCount();
  // n sprites (at most kMaxObjectSprites), with room for their quads; a count of 0 keeps
  // the buffers. Then CountSet.
  void SetCount(unsigned int n);
  // The clocks' step, then every sprite's UpdateParticle in list order.
  void StepSprites(float t);
  // Writes the sprites' quads in one lock unless a buffer for them is missing: every sprite,
  // or those within the draw bound (kMaxSpriteSceneCovers); returns the sprites written.
  // `finish(out, count)` goes over the quads in the same lock.
  template <class Finish>
  uint32_t BuildVertices(Finish&& finish);
  uint32_t BuildVertices() {
    return BuildVertices([](DX_V::PCT*, uint32_t) {});
  }

  std::vector<SpriteParticle>& Sprites() { return sprites_; }
  const std::vector<SpriteParticle>& Sprites() const { return sprites_; }
  DS_BaseSpriteProp& Source() const { return *source_; }
  const StripCursor& Strip() const { return strip_; }

 protected:
  // After every SetCount: the sprites may be new, and so may their buffers, unwritten.
  virtual void CountSet() {}

 private:
  // How many sprites BuildVertices writes: 0 while the buffers do not fit the count.
  uint32_t SpritesToWrite() const;
  void WriteSprites(DX_V::PCT* out, uint32_t n);

  DS_BaseSpriteProp* source_;  // not owned
  std::vector<SpriteParticle> sprites_;
  ParamBindings<ParticleGeomArray> countBinding_{this};
  StripCursor strip_;
};

template <class Finish>
uint32_t ParticleGeomArray::BuildVertices(Finish&& finish) {
  const uint32_t n = SpritesToWrite();
  uint32_t written = 0;
  if (n > 0)
    WriteVertexData(4 * n, [&](DX_V::PCT* out) {
      WriteSprites(out, n);
      finish(out, n);
      written = n;
    });
  return written;
}
