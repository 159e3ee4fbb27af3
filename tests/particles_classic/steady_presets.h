#pragma once
#include <cmath>
#include <vector>

#include "particles_classic/presets/brownian.h"
#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/field_ptcl_sys.h"
#include "particles_classic/presets/rain_on_glass.h"
#include "particles_classic/presets/ray_of_light.h"
#include "particles_classic/presets/splash_systems.h"
#include "particles_classic/presets/stream_vortex.h"

// Ready-made systems at 60 frames a second, each frame stepped and written into plain
// vertex memory, as the run-time object would fill its buffer.
template <class System>
struct SteadyPreset {
  SteadyPreset() : vertices(4 * kMaxQuads) { system.params.size.Set(8); }

  void Frame() {
    Step();
    written = system.params.WriteQuads(vertices.data(), kMaxQuads, system.particles);
  }

  // The next frame's update, in the system's own storage as the run-time object runs it.
  void Step() {
    FreeListStorage::Scope scope(system.storage);
    time += 1.0f / 60.0f;
    system.Update(time);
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

// Rain on a 4:3 pane of about 220 square pixels a drop, landings per pixel as on an
// 800 x 600 pane at a stored rate of 25,000: drops land, cling, merge and run off until
// landings and losses balance at about `live` drops, some 2 s after the start.
struct SteadyRain : SteadyPreset<DS_RainOnGlass> {
  explicit SteadyRain(int live = 2000) {
    const float width = std::sqrt(live * 220.0f * 4 / 3);
    const float height = width * 3 / 4;
    system.emitter.geometry.quad.SetCentered(D3DXVECTOR3(width / 2, height / 2, 0), width, height);
    system.emitter.counter.rate.Set(static_cast<unsigned int>(25000 * width * height / (800 * 600)));
    system.gravity.Set(400);
    system.direction.Set(270);
    system.Attach(nullptr);
  }
};

// A vortex of about `live` particles on three turning arms: each spirals out 300 px at
// 100 px/s.
struct SteadyVortex : SteadyPreset<QXI_VortexPtclSys> {
  explicit SteadyVortex(int live) {
    system.emitter.point.Set(D3DXVECTOR3(400, 300, 0));
    system.counter.rate.Set(static_cast<unsigned int>(live / 3.0f / 0.2f));
    system.radialSpeed.Set(50);
    system.swirl.Set(40);
    system.arms.Set(3);
    system.armWidth.Set(20);
    system.armTurn.Set(15);
    system.radiusLimit.Set(300);
  }
};

// A stream of about `live` particles across an 800 x 600 area, each living 2 s.
struct SteadyStream : SteadyPreset<DS_StreamPtclSys> {
  explicit SteadyStream(int live) {
    system.area.SetCentered(D3DXVECTOR3(400, 300, 0), 800, 600);
    system.counter.rate.Set(static_cast<unsigned int>(live / 2.0f / 0.2f));
    system.lifetime.Set(200);
    system.speed.Set(100);
    system.speed.percent.Set(30);
    system.scatter.Set(50);
  }
};

// A spray of about `live` particles from an 800 x 600 area, each living 2 s.
struct SteadySpray : SteadyPreset<QXI_SprayPtclSys> {
  explicit SteadySpray(int live) {
    system.rectEmitter.quad.SetCentered(D3DXVECTOR3(400, 300, 0), 800, 600);
    system.counter.rate.Set(static_cast<unsigned int>(live / 2.0f / 0.2f));
    system.lifetime.Set(200);
    system.speed.Set(50);
    system.emitDirection.spread.Set(180);
  }
};

// A field of `points` points kept 80 % full, each particle living 1.5 s.
struct SteadyPointField : SteadyPreset<QXI_FieldPtclSys> {
  explicit SteadyPointField(int points) {
    for (int i = 0; i < points; ++i) {
      system.points.slots.push_back(
          {static_cast<float>(i % 100) * 8, static_cast<float>(i / 100) * 8, 0, nullptr});
      system.points.freeSlots.push_back(i);
    }
    system.fill.Set(80);
    system.lifetime.Set(150);
    system.direction.spread.Set(180);
    system.speed.Set(20);
    system.Restart();
  }
};

// Rays of light: `count` rays, each living about 3 s, three quads a ray.
struct SteadyRays : SteadyPreset<DS_RayOfLight> {
  explicit SteadyRays(unsigned int count) {
    system.window.SetCentered(D3DXVECTOR3(400, 300, 0), 800, 600);
    system.count.Set(count);
    system.life.Set(30);
    system.life.percent.Set(50);
    system.width.Set(40);
    system.drift.Set(100);
    system.headFraction.Set(20);
    system.tailFraction.Set(20);
  }
  void Frame() {
    Step();
    written = system.WriteRayQuads(vertices.data(), DS_RayOfLight::kMaxRays);
  }
};

// `count` fireflies wandering over 800 x 600, each leaving a trail of particles that live
// 0.5 s: the wanderers and their trail, stepped and written.
struct SteadyFireflies : SteadyPreset<QXI_Firefly> {
  explicit SteadyFireflies(unsigned int count) {
    system.area.quad.SetCentered(D3DXVECTOR3(400, 300, 0), 800, 600);
    system.count.Set(count);
    system.stepScale.Set(25);
    system.turnRate.Set(50);
    system.tracer.lifetime.Set(50);
    system.tracer.emitter.counter.rate.Set(100);  // 20 a second behind each
    system.tracer.spreadFactor.Set(100);
    system.tracer.params.size.Set(3);
    FreeListStorage::Scope scope(system.storage);
    system.Populate();
  }
  void Frame() {
    Step();
    written = system.params.WriteQuads(vertices.data(), kMaxQuads, system.particles) +
              system.tracer.params.WriteQuads(vertices.data(), kMaxQuads, system.tracer.particles);
  }
};
