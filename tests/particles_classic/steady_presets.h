#pragma once
#include <vector>

#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/rain_on_glass.h"

// Ready-made systems at 60 frames a second, each frame stepped and written into plain
// vertex memory, as the run-time object would fill its buffer.
template <class System>
struct SteadyPreset {
  SteadyPreset() : vertices(4 * kMaxQuads) { system.params.size.Set(8); }

  void Frame() {
    time += 1.0f / 60.0f;
    system.Update(time);
    written = system.params.WriteQuads(vertices.data(), kMaxQuads, system.particles);
  }

  System system;
  std::vector<DX_V::PCT> vertices;
  uint32_t written = 0;
  float time = 0;
};

// A fountain of about `live` particles: each flies 200 px at 100 px/s.
struct SteadyFountain : SteadyPreset<QXI_FontainPtclSys> {
  explicit SteadyFountain(int live) {
    system.speed.Set(25);
    system.range.Set(200);
    system.spread.Set(60);
    system.direction.Set(90);
    system.emitter.point.Set(D3DXVECTOR3(400, 300, 0));
    system.counter.rate.Set(static_cast<unsigned int>(live / 2.0f / 0.2f));
  }
};

// Rain on an 800 x 600 pane: drops land, cling, merge and run off until landings and
// losses balance, at about 2,000 drops once 20 s have passed.
struct SteadyRain : SteadyPreset<DS_RainOnGlass> {
  SteadyRain() {
    system.emitter.geometry.quad.SetCentered(D3DXVECTOR3(400, 300, 0), 800, 600);
    system.emitter.counter.rate.Set(25000);
    system.gravity.Set(400);
    system.direction.Set(270);
    system.Attach(nullptr);
  }
};
