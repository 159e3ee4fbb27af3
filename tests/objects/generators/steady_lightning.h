#pragma once
#include <memory>

#include "objects/generators/lightning.h"
#include "objects/generators/particles_obj.h"

// A branched lightning bolt in plain memory, as its run-time object runs it but without a
// device: six generations, eight branches sharing sixteen sub-branches, flickering under a
// continuous timeline, so every frame rewrites its some 2,300 sprites and builds nothing.
struct SteadyLightning {
  SteadyLightning() {
    DS_LightningGN lightning;
    lightning.startPoint.Value() = D3DXVECTOR3(100, 50, 0);
    lightning.endPoint.Value() = D3DXVECTOR3(900, 700, 0);
    lightning.coreWidth.Set(6);
    lightning.glowWidth.Set(24);
    lightning.generations.Set(6);
    lightning.jaggedness.Set(60);
    lightning.branchLength.Set(40);
    lightning.branchAngle.Set(30);
    lightning.taper.Set(80);
    lightning.branchCount.Set(8);
    lightning.subBranchCount.Set(16);
    lightning.flicker.Set(50);
    lightning.seed.Set(7);
    object.reset(static_cast<DS_ParticlesObj*>(lightning.CreateRenderObject()));
  }

  void Frame() {
    time += 1 / 60.0f;
    object->Update(time);
  }
  uint32_t Sprites() const {
    uint32_t n = 0;
    for (size_t layer = 0; layer < object->LayerCount(); ++layer) n += object->Layer(layer).count;
    return n;
  }

  std::unique_ptr<DS_ParticlesObj> object;
  float time = 0;
};
