#pragma once
#include <vector>

#include "objects/effect_sprites/glow_discharge.h"
#include "objects/sprites/particle_geom_array.h"
#include "objects/sprites/sprite_vertices.h"
#include "player/document/doc_res_manager.h"

// A glowing discharge of `count` segments across a 1024 x 768 scene run frame by frame in
// plain memory, as its run-time object runs it but without a device: the rebuild hook,
// the clocks, every segment morphed, and every quad written.
struct SteadyDischarge {
  explicit SteadyDischarge(unsigned int count) : vertices(4 * count) {
    DS_DocResManager::MakeCurrent(&document);
    document.Frame().width = 1024;
    document.Frame().height = 768;
    bolt.p0.Set(D3DXVECTOR3(40, 300, 0));
    bolt.p1.Set(D3DXVECTOR3(980, 420, 0));
    bolt.count.Set(count);
    mesh.BindCount();
  }

  void Frame() {
    time += 1.0f / 60;
    bolt.PrepareDraw();
    mesh.StepSprites(time);
    WriteSpriteVertices(vertices.data(), mesh.Sprites().data(), static_cast<uint32_t>(mesh.Sprites().size()),
                        bolt, strip);
  }

  DS_DocResManager document;
  DS_DischargeFXConstructor bolt;
  ParticleGeomArray mesh{&bolt};
  std::vector<DX_V::PCT> vertices;
  StripCursor strip;
  float time = 0;
};
