#pragma once
#include "objects/generators/origin_generator.h"

// Smoke: puffs leave the origin inside the direction sector, drift under a horizontal
// wind, grow from 0.5 to 1.5, fade in over the first fifth of their life and out after,
// and turn slowly. Each puff is one sprite of layer 0, drawn straight onto the slide with
// slot 0's texture. Binding runs five seconds of smoke, so the first frame shows it grown.
class DS_Smoke : public DS_ParticleOriginGenerator {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void CreateOrigin(OriginParticle& particle) override;
  // The origin generator's step, then every puff's sprite.
  void Advance(float time, DS_ParticlesObj& object) override;
  void BindRenderObject(DS_ParticlesObj& object) override;
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_Smoke(*this); }

  // x 2 - 100: the puffs' horizontal acceleration in pixels per second squared.
  UINTSclaleTo<float> wind{2.0f, -100.0f, 0};
};
