#pragma once
#include "objects/generators/origin_generator.h"

// Fireworks: sparks fired from the origin point in random directions, each leaving trail
// particles that drift, grow and fade. Sparks and trails are drawn twice, as a sprite in
// colour A (layer 0) and a larger glow in colour B (layer 1), through the two target
// textures composed over the picture beneath.
//
// With a timeline, every cycle fires one burst of `sparkCount` sparks living one cycle;
// the next burst waits until the timeline has been off. Without one (timing kind 0) one
// spark of half a second's life leaves every 0.5 / `sparkCount` seconds.
//
// The clock and speed are the origin generator's; its origin particles are not used.
class DS_Firework : public DS_ParticleOriginGenerator {
 public:
  DS_Firework();

  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  void Advance(float time, DS_ParticlesObj& object) override;
  void BindRenderObject(DS_ParticlesObj& object) override;
  // "Main" writes the picture beneath back under the layers, whatever the blend mode.
  bool UsesBlendTexture() const override { return true; }
  // Sets the spark up to live `life` seconds.
  virtual float Launch(GenParticle& spark, float life) = 0;

  void EmitSparks();
  void WriteSprites(DS_ParticlesObj& object);

  MediaParamT<unsigned int> sparkCount;
  // Pixels.
  MediaParamT<unsigned int> sparkSize;
  // x 4 pixels per second.
  UINTSclaleTo<float> launchSpeed{4.0f, 0.0f, 0};
  // x 0.04 + 1.
  UINTSclaleTo<float> glowScale{0.04f, 1.0f, 0};
  // x 4 pixels per second squared, downwards; not stored.
  UINTSclaleTo<float> gravity{4.0f, 0.0f, 0};
  bool armed = true;
  float nextLaunch = 0;
};

// The firework whose sparks fly straight out under gravity and die after their life, and
// whose trail particles start at the timeline's opacity, fade out and grow by the trail
// size over the trail life.
class DS_FireworkSimple : public DS_Firework {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void AttachProcesses(GenParticle& particle, const GenParticle& parent) override;
  DS_ParticleGenerator* Clone() const override { return new DS_FireworkSimple(*this); }
  float Launch(GenParticle& spark, float life) override;
};
