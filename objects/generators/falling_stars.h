#pragma once
#include "core/params/angle_params.h"
#include "objects/generators/static_generators.h"

// Stars scattered at random points of the region: each drifts in one direction while it
// slowly turns, fades in, holds and fades out, trailed by the base's trail particles. Each
// star and trail particle is drawn twice, as a sprite in colour A and as a larger glow in
// colour B, through the two target textures composed over the picture beneath.
//
// Layers: 0 stars, 1 trails, 2 star glows, 3 trail glows.
class DS_FallingStars : public DS_ParticleRctRgnGenerator {
 public:
  static constexpr int kVersion = 1;

  DS_FallingStars();

  bool Save(DS_IOF_Archive& archive) override;
  // Its own fields, then the region with no tag of its own, then the textured block.
  void Load(DS_IOF_Archive& archive, int version);
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // Clock, particles, trails, stars, sprites.
  void Advance(float time, DS_ParticlesObj& object) override;
  void BindRenderObject(DS_ParticlesObj& object) override;
  bool UsesBlendTexture() const override { return true; }
  DS_ParticleGenerator* Clone() const override { return new DS_FallingStars(*this); }

  // Between 0 and twice the expected stars since the last count, each at a random point of
  // the region.
  void EmitStars();
  void WriteSprites(DS_ParticlesObj& object);

  // x 8 pixels per second.
  UINTSclaleTo<float> fallSpeed{8.0f, 0.0f, 0};
  // x 0.02 stars per second.
  PerSecondCounterRnd starRate{0.02f, 0.0f, 0};
  MediaDirection fallDirection;
  // Pixels.
  MediaParamT<unsigned int> starSize;
  // x 0.04 + 1.
  UINTSclaleTo<float> glowScale{0.04f, 1.0f, 0};
  TimeParam holdTime;
  TimeParam fadeInTime;
  TimeParam fadeOutTime;
};
