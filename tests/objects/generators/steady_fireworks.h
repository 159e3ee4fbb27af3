#pragma once
#include <memory>

#include "objects/generators/firework.h"
#include "objects/generators/particles_obj.h"

// Fireworks in plain memory, as their run-time object runs them but without a device: one
// spark every frame at 60 frames a second, each living half a second and leaving ten trail
// particles a frame that live 0.55 s, so that about 10,000 particles live once warm and as
// many are born as die each frame.
struct SteadyFireworks {
  SteadyFireworks() {
    DS_FireworkSimple firework;
    firework.sparkCount.Set(60);
    firework.sparkSize.Set(4);
    firework.launchSpeed.Set(50);
    firework.trailEnabled.Set(1);
    firework.trailRate.Set(300);  // 601 a second
    firework.trailLife.Set(55);
    firework.trailSpeed.Set(20);
    firework.trailSize.Set(10);
    firework.origin.Value() = D3DXVECTOR3(512, 384, 0);
    object.reset(static_cast<DS_ParticlesObj*>(firework.CreateRenderObject()));
  }

  void Frame() {
    time += 1 / 60.0f;
    object->Update(time);
  }
  uint32_t Particles() const { return object->Generator()->ParticleCount(); }

  std::unique_ptr<DS_ParticlesObj> object;
  float time = 0;
};
