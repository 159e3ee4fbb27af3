#pragma once
#include <memory>

#include "objects/generators/air_brush_kinds.h"
#include "objects/generators/particles_obj.h"

// 10,000 twinkling stars in plain memory, run as their run-time object runs them but without
// a device, at 60 frames a second.
struct SteadyTwinkles {
  SteadyTwinkles() {
    DS_TwinklingStars stars;
    stars.brushSize.Set(6);
    for (int i = 0; i < 10000; ++i) {
      GenParticle star(D3DXVECTOR3(static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 7, 0));
      star.channels[kSizeChannel] = 0.5f + static_cast<float>(i % 7) / 14;
      star.channels[kSpinChannel] = static_cast<float>(i % 13) / 4;
      stars.brushParticles.push_back(star);
    }
    object.reset(static_cast<DS_ParticlesObj*>(stars.CreateRenderObject()));
  }

  void Frame() {
    time += 1 / 60.0f;
    object->Update(time);
  }

  std::unique_ptr<DS_ParticlesObj> object;
  float time = 0;
};
