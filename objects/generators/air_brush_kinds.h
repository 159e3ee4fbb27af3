#pragma once
#include "objects/generators/air_brush.h"

// The brushes that animate their stored particles every frame.

// Each particle grows, shrinks and starts again in place while the whole brush turns.
// Channel 6 weighs a particle's size and channel 9 offsets its turn. Each sprite is drawn
// twice, in colour B from slot 0 and in colour A from slot 1, joined in the target.
class DS_Bling : public DS_AirBrush {
 public:
  static constexpr int kVersion = 2;

  DS_Bling();

  bool Save(DS_IOF_Archive& archive) override;
  // From version 2 the rotation speed and the minimum size; older blings keep theirs.
  void Load(DS_IOF_Archive& archive, int version);
  // Both layers into the target, then composed; nothing without an effect.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // Both clocks, every cycle (a finished one starts again), both layers' sprites.
  void Advance(float time, DS_ParticlesObj& object) override;
  // Every particle starts its cycle at a random point of it.
  void BindRenderObject(DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_Bling(*this); }

  // A new cycle on the particle: size 0 rising to 1 over the grow time, falling back to 0
  // over the shrink time. Returns its length in seconds. A phase of no time is instant;
  // with both the size stays 1 and the cycle never ends.
  float AttachBlingProcesses(GenParticle& particle);
  void WriteBlings(DS_ParticlesObj& object);

  // x 0.02.
  MediaSpeedParam blingSpeed;
  TimeParam growTime;
  TimeParam shrinkTime;
  // x 0.02 radians per second.
  MediaSpeedParam rotationSpeed;
  // The least size, as a fraction of the full one.
  UINTSclaleTo<float> minimumSize{0.01f, 0.0f, 0};
  GeneratorClock lifeClock;
  GeneratorClock rotationClock;
};

// Each particle's size flashes now and then.
class DS_TwinklingStars : public DS_AirBrush {
 public:
  static constexpr int kVersion = 1;

  DS_TwinklingStars();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The clock, every twinkle, the sprites.
  void Advance(float time, DS_ParticlesObj& object) override;
  // Every particle twinkles about its stored size, deciding first on the first frame.
  void BindRenderObject(DS_ParticlesObj& object) override;
  // A particle of a random size between 0.5 and 1, twinkling.
  void AddParticle(const D3DXVECTOR3& at) override;
  DS_ParticleGenerator* Clone() const override { return new DS_TwinklingStars(*this); }

  // Percent faster than normal: x 0.01 + 1.
  MediaSpeedParam twinkleSpeed;
  GeneratorClock twinkleClock;
};

// One of the aurora's travelling sine waves, running along the particles' channel 0:
// sin(u / wavelength + local time) x amplitude.
struct AuroraWave {
  explicit AuroraWave(float amplitudeScale);

  float At(float u) const;

  // x 0.03.
  MediaSpeedParam speed;
  UINTSclaleTo<float> amplitude;
  // The stored value + 1.
  UINTSclaleTo<float> wavelength{1.0f, 1.0f, 0};
  GeneratorClock clock;
};

// Sprites that wave in height, opacity and place along three travelling waves. The
// timeline does not weigh their opacity.
class DS_Aurora : public DS_AirBrush {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Layer 0 into the target, then composed; nothing without an effect.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  // The three clocks, then the sprites.
  void Advance(float time, DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_Aurora(*this); }

  void WriteWaves(DS_ParticlesObj& object);

  // Pixels.
  MediaParamT<unsigned int> height;
  // x 0.01 of the height.
  AuroraWave heightWave{0.01f};
  // x 0.01 of the opacity.
  AuroraWave opacityWave{0.01f};
  // Pixels along the direction.
  AuroraWave displacementWave{1.0f};
  // Degrees.
  MediaParamT<unsigned int> direction;
};
