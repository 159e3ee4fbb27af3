#pragma once
#include <d3dx9math.h>

#include "core/links/image_file_link.h"
#include "objects/generators/tex_particle_generator.h"

// A generator whose particles were painted by hand and are stored with it. The player
// never emits brush particles: each kind animates the stored ones and draws one sprite per
// particle. It has no reader of its own; it is read as the parent block of a brush kind.
//
// Stored channels: 1 size, 2 opacity, 4 rotation; the kinds give others a meaning.
class DS_AirBrush : public DS_TexParticleGenerator {
 public:
  static constexpr int kVersion = 3;

  bool Save(DS_IOF_Archive& archive) override;
  // The brush size and the particles, then the textured block. From version 2 each
  // particle stores its channel count and the channels; before, only its place.
  void Load(DS_IOF_Archive& archive, int version);
  // Masked with the current frame of slot 0.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // The stored sprites stay as they are.
  void Advance(float, DS_ParticlesObj&) override {}
  // One layer, with no sprites until written.
  void BindRenderObject(DS_ParticlesObj& object) override;

  // Authoring: a particle at `at` (none past kMaxObjectSprites), then the sprites again.
  virtual void AddParticle(const D3DXVECTOR3& at);
  // Every particle as a sprite of layer 0 turned by its channel 4: channel 1 x brush size
  // wide and channel 1 x brush size x aspect high, in colour A weighed by the timeline,
  // whose value is kept in `writtenOpacity`. Nothing until a run-time object is bound.
  void WriteSprites();

  // Scene pixels.
  MediaParamT<unsigned int> brushSize;
  // Height over width of the brush picture; not stored.
  float aspect = 1.0f;
  // At most kMaxObjectSprites.
  GenParticleList brushParticles;
  // The timeline's value the sprites were last written with.
  float writtenOpacity = 0;
};

// A brush of a picture whose frames play in turn; the sprites are written at binding, and
// again only when the timeline's value has changed.
class DS_CustomAirBrush : public DS_AirBrush {
 public:
  static constexpr int kVersion = 1;

  DS_CustomAirBrush();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Masked with the brush picture's current frame.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // The clock, then one frame on once the current one's time has passed; the sprites again
  // for a new timeline value.
  void Advance(float time, DS_ParticlesObj& object) override;
  // Takes the brush picture's frames and aspect, then writes the sprites.
  void BindRenderObject(DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_CustomAirBrush(*this); }

  // The frame showing; null when the picture has no such frame.
  IDirect3DTexture9* BrushTexture() const;

  DS_ImageFileLink brushImage;
  // x 0.01.
  MediaSpeedParam animationSpeed;
  GeneratorClock animationClock;
  LoadedImage brushFrames;
  FrameCursor brushFrame;
};
