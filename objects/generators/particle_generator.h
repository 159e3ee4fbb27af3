#pragma once
#include <cstdint>

#include "core/params/scaled_param.h"
#include "objects/generators/gen_particle.h"
#include "player/render/vertex_formats.h"
#include "player/scene/object_data.h"

class DS_ABRender;
class DS_ParticlesObj;

// A rate per second that remembers when it last counted.
class PerSecondCounter : public UINTSclaleTo<float> {
 public:
  PerSecondCounter(float scale, float offset, unsigned int value) : UINTSclaleTo(scale, offset, value) {}

  // trunc(rate x (t - last count)), worked out in floating point and clamped to [0, most];
  // a count other than 0 moves the last count to t, so time below one event accumulates.
  uint32_t Count(float t, uint32_t most);

  float lastEvent = 0;
};

// The counter whose users draw the count at random around it.
class PerSecondCounterRnd : public PerSecondCounter {
 public:
  using PerSecondCounter::PerSecondCounter;
};

// A generator's clock: each step is the absolute time passed (0 when time goes back or is
// not a number), capped at 0.2 s, times the speed factor.
struct GeneratorClock {
  void Advance(float t, float speedFactor);

  float step = 0;
  float localTime = 0;
  float lastTime = 0;
};

// Most particles one generator holds, main, trail and origin particles together; emission
// past it is dropped.
constexpr uint32_t kMaxGeneratorParticles = kMaxObjectSprites;

// The persistent base of the particle generators: the main and trail particles, the clock
// and the trail emission every generator shares. Its run-time object (DS_ParticlesObj)
// owns a clone, which alone receives the times and holds the particles; the clone fills
// the object's sprite layers and draws them.
class DS_ParticleGenerator : public DS_ABObj_Constructor {
 public:
  static constexpr int kVersion = 3;

  DS_ParticleGenerator();
  DS_ParticleGenerator(const DS_ParticleGenerator&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // From version 2 the stored particles (positions only: they never die), from version 3
  // the trail settings, then the parent block.
  void Load(DS_IOF_Archive& archive, int version);
  DS_ABObj* CreateRenderObject() override;

  virtual void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) = 0;
  // The clock, then the main and the trail particles.
  virtual void Advance(float time, DS_ParticlesObj& object);
  virtual void BindRenderObject(DS_ParticlesObj& object) = 0;
  // Whether drawing reads the picture beneath.
  virtual bool UsesBlendTexture() const { return false; }
  // Trail processes: the parent's opacity, fading by 1 over the trail life, drifting at a
  // random speed up to the trail speed, dying at the trail life.
  virtual void AttachProcesses(GenParticle& particle, const GenParticle& parent);
  virtual DS_ParticleGenerator* Clone() const = 0;

  // n = the trail count since the last emission; n particles per main particle, evenly
  // between its start and its position (both excluded), then every start moves up.
  void EmitTrailParticles(float localTime);
  // Main and trail particles.
  uint32_t ParticleCount() const;
  // The clock step from the speed factor.
  void StepClock(float time);

  // Seconds.
  UINTSclaleTo<float> trailLife{1.0f, 0.0f, 20};
  // Per main particle per second.
  PerSecondCounter trailRate{1.0f, 0.0f, 30};
  UINTSclaleTo<float> trailSize{1.0f, 0.0f, 0};
  // Pixels per second, the top of the random drift.
  UINTSclaleTo<float> trailSpeed{1.0f, 0.0f, 0};
  MediaParamT<int> trailEnabled;
  // x 0.02; not stored.
  MediaSpeedParam speed;
  GeneratorClock clock;
  GenParticleList mainParticles;
  GenParticleList trailParticles;
};
