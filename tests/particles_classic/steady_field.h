#pragma once
#include <vector>

#include "particles_classic/system/through_space_ctrl.h"

// A through-space field of about `live` particles at 60 frames a second, each frame
// stepped and written into plain vertex memory, as the run-time object would fill its
// buffer.
struct SteadyField {
  explicit SteadyField(int live) : vertices(4 * kMaxQuads) {
    field.params.textureSets.emplace_back();
    field.params.size.Set(8);
    field.flightSpeed.Set(100);
    field.params.orientation.Set(2);
    field.params.spinSpeed.Set(20);
    field.emitter.geometry.quad.SetCentered(D3DXVECTOR3(400, 300, 0), 800, 600);
    field.focus.Set(D3DXVECTOR3(400, 300, 0));
    // Live particles advance twice a frame, so each lives 2.5 s of scene time.
    field.emitter.counter.rate.Set(static_cast<unsigned int>(live / 2.5f / 0.2f));
  }

  void Frame() {
    time += 1.0f / 60.0f;
    field.Update(time);
    written = field.WriteQuads(vertices.data(), kMaxQuads);
  }

  QXI_ThroughSpaceCtrl field;
  std::vector<DX_V::PCT> vertices;
  uint32_t written = 0;
  float time = 0;
};
