#pragma once
#include <d3dx9math.h>

#include <vector>

#include "core/params/angle_params.h"
#include "core/params/free_list.h"
#include "objects/generators/static_generators.h"

struct OriginParticle;

// An origin action, called as action(particle, step, arguments).
using OriginActionFn = void (*)(OriginParticle& particle, float step, const float* arguments);

struct OriginAction {
  OriginActionFn action;
  float arguments[2];
};

// position += v t + a t^2 / 2; v += a t.
void OriginKinematic(OriginParticle& particle, float step, const float* arguments);
// size factor += rate x step.
void OriginGrow(OriginParticle& particle, float step, const float* arguments);
// opacity += rate x step while the remaining life is above the threshold.
void OriginFadeInWhile(OriginParticle& particle, float step, const float* arguments);
// opacity -= rate x step while the remaining life is below the threshold.
void OriginFadeOutBelow(OriginParticle& particle, float step, const float* arguments);
// Turns both axes about the depth axis by rate x step degrees.
void OriginSpin(OriginParticle& particle, float step, const float* arguments);

// A particle of an origin generator, driven by its own list of actions.
struct OriginParticle {
  void AddAction(OriginActionFn action, float first = 0, float second = 0) {
    actions.push_back(OriginAction{action, {first, second}});
  }

  float life = -1.0f;  // remaining, in seconds
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 velocity{0, -200, 0};
  D3DXVECTOR3 acceleration{0, 0, 0};
  // Set by the generator that makes the particle.
  D3DXVECTOR3 firstAxis{0, 0, 0};
  D3DXVECTOR3 secondAxis{0, 0, 0};
  float sizeFactor = 100.0f;
  float opacity = 1.0f;
  std::vector<OriginAction, FreeListAllocator<OriginAction>> actions;
};

// A continuous emitter at the origin point: origin particles leave it at `emissionRate`
// per second x the object's timeline value, each living `originLife`. It keeps its own
// clock and speed. While the timeline's value x the rate is 0 nothing accumulates, so a
// timeline that comes back emits no pent-up burst.
class DS_ParticleOriginGenerator : public DS_StaticGenerator {
 public:
  static constexpr int kVersion = 2;

  DS_ParticleOriginGenerator();

  bool Save(DS_IOF_Archive& archive) override;
  // Life, rate, size, direction angle, from version 2 the spread, speed; then the parent.
  void Load(DS_IOF_Archive& archive, int version);
  // The clock, then UpdateOrigins and EmitOrigins.
  void Advance(float time, DS_ParticlesObj& object) override;
  // A particle at the origin with the origin life, leaving in a random direction of the
  // sector at 100 pixels per second.
  virtual void CreateOrigin(OriginParticle& particle);

  // Ages every origin particle, runs its actions and removes those whose life ran out.
  void UpdateOrigins(float step);
  void EmitOrigins(float step);
  // Main, trail and origin particles.
  uint32_t AllParticleCount() const;

  // x 0.04 seconds.
  UINTSclaleTo<float> originLife{0.04f, 0.0f, 0};
  MediaParamT<unsigned int> emissionRate;
  // Pixels.
  MediaParamT<unsigned int> size;
  MediaSector direction;
  // x 0.02.
  MediaSpeedParam originSpeed;
  GeneratorClock originClock;
  std::vector<OriginParticle> origins;
  float emission = 0;
};
