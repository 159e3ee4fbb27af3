#pragma once
#include <vector>

#include "objects/sprite_family/flow.h"
#include "objects/sprites/particle_geom_array.h"
#include "objects/sprites/sprite_vertices.h"
#include "player/document/doc_res_manager.h"

// A flow of `count` sprites over a 1024 x 768 scene run frame by frame in plain memory, as
// its run-time object runs it but without a device: the clocks, every sprite's update with
// the edges wrapping and fading, and every quad written.
struct SteadyFlow {
  explicit SteadyFlow(unsigned int count) : vertices(4 * count) {
    DS_DocResManager::MakeCurrent(&document);
    document.Frame().width = 1024;
    document.Frame().height = 768;
    flow.size.Set(6);
    flow.flowSpeed = 300;
    flow.angle.Assign(290);
    flow.lateralAmplitude.Set(10);
    flow.lateralRate.Set(8);
    for (DS_BoundControl& edge : flow.edges) {
      edge.fadeOutTime.Set(200);
      edge.fadeInTime.Set(200);
      edge.longestPause.Set(300);
    }
    flow.count.Set(count);
    mesh.BindCount();
  }

  void Frame() {
    time += 1.0f / 60;
    mesh.StepSprites(time);
    WriteSpriteVertices(vertices.data(), mesh.Sprites().data(), static_cast<uint32_t>(mesh.Sprites().size()),
                        flow, strip);
  }

  DS_DocResManager document;
  DS_FlowConstructor flow;
  ParticleGeomArray mesh{&flow};
  std::vector<DX_V::PCT> vertices;
  StripCursor strip;
  float time = 0;
};
