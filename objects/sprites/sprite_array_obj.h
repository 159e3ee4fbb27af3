#pragma once
#include <cstdint>
#include <vector>

#include "objects/sprites/particle_geom_array.h"
#include "player/render/com_ref.h"
#include "player/scene/render_object.h"
#include "player/textures/texture_set.h"

// Which frame of a sprite picture shows: it moves on, wrapping over the frame durations,
// once the animation clock has run the current frame's duration since the last switch.
struct SpriteImageFrames {
  // True when the frame changed. Nothing changes without durations.
  bool Step(const std::vector<float>& durations, float animTime);

  uint32_t current = 0;
  float lastSwitch = 0;
};

// The run-time object of the plain sprite objects: the sprite mesh of a clone of the
// persistent object, drawn by the renderer's sprite slot with the picture's current frame.
//
// Each update clears the clone's event flag, steps its clocks, moves every sprite, steps
// the picture's frames and writes the vertices: every frame, or with `staticFrames` set
// only whenever the sprites are made (their buffers may be new) and whenever the picture's
// frame changes. A second picture switches on the renderer's second part over the sprites.
class DS_SpriteArrayObj : public ParticleGeomArray, public DS_ABObj, public SpriteArrayDrawable {
 public:
  // Takes the clone: finds its picture, makes its sprites and takes the second picture's
  // current texture.
  explicit DS_SpriteArrayObj(DS_BaseSpriteProp* source);

  void Draw(DS_ABRender& renderer) override { renderer.DrawObject(*this); }
  // The timeline and the clone's frame clock restart, and every sprite's restartable state.
  void Restart() override;
  void Update(float time) override;
  void RefreshViewRect() override;
  bool HitTest(POINT point) override;
  // Every sprite's bounding rectangle; never the whole scene.
  bool CollectScreenRects(std::vector<FloatRect>& rects) override;

  // ---- what the renderer draws ----------------------------------------------------------
  const DS_IndexedMesh<DX_V::PCT>& SpriteMesh() const override { return *this; }
  const std::vector<ComRef<IDirect3DTexture9>>& FrameTextures() const override { return frames.textures; }
  UINT FrameIndex() const override { return imageFrames.current; }
  Range SecondPart() const override { return ParticleGeomArray::SecondPart(); }
  bool HasTexture() const override { return secondTexture.Get() != nullptr; }
  // The source's particle count, at most the sprites last written.
  UINT ParticleCount() const override;
  int BlendMode() const override;

  // The second picture's texture with a reference of the caller's own, or null.
  ComRef<IDirect3DTexture9> GetTexture() const { return secondTexture; }
  uint32_t SpritesWritten() const { return written_; }

  TextureSet frames;
  SpriteImageFrames imageFrames;
  ComRef<IDirect3DTexture9> secondTexture;

 private:
  // A still picture is written here: its updates may never write it.
  void CountSet() override;
  // The vertices, with the padded texture's extents over them in texture mode 2.
  void WriteVertices();

  uint32_t written_ = 0;
};
