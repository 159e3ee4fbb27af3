#pragma once
#include <vector>

#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/system/constructor.h"

// The effects the steady systems' particles carry: a random alpha factor and a spin.
inline void AddAlphaFactorAndSpin(EffectList& effects) {
  auto* variator = new QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF>();
  variator->index = 2;
  variator->factor.param->base.Set(50);
  effects.Value().push_back(DS_SafePtr<QXI_ParticlSystem_Effect>(variator));
  effects.Value().push_back(
      DS_SafePtr<QXI_ParticlSystem_Effect>(new QXI_PtclSysEffect<QXI_PtclSysEffect_Spin>()));
}

// A source under the root whose particles each carry a picture with two effects, born at
// `live` per second and living a second, so that about `live` pictures stay alive: each
// frame of 1/20 s has births and deaths. The vertices go into plain memory of room enough.
struct SteadyNodeSystem {
  // With `texture` the picture fills real buffers (a device is then needed).
  explicit SteadyNodeSystem(unsigned int live,
                            DS_SafePtr<QXI_TextureSRC> texture = DS_SafePtr<QXI_TextureSRC>())
      : emitter(new QXI_PtclSysNode_Emitter()), picture(new QXI_PtclSysNode_Picture()) {
    auto* source = new QXI_PtclSysPhys_Source();
    source->emitCount.base.Set(live);
    emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(source);
    picture->size.Set(16);
    if (texture) picture->textureSource.Set(texture);
    AddAlphaFactorAndSpin(picture->effects);
    emitter->parent = system.root.Get();
    system.root->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(emitter));
    picture->parent = emitter;
    emitter->children.Value().push_back(DS_SafePtr<QXI_PtclSys_Node>(picture));
    obj.reset(static_cast<QXI_PtclSys_Obj*>(system.CreateRenderObject()));
    vertices.resize(4 * (live + live / 2));
  }

  // One frame: the tree's update, then the vertices into plain memory.
  void Frame() {
    time += 0.05f;
    obj->Update(time);
    const ParticleList& list = picture->physics->particles;
    if (4 * list.size() <= vertices.size()) WritePictureQuads(vertices.data(), list, picture->QuadStyle(set));
  }

  QXI_PtclSys_Constructor system;
  QXI_PtclSysNode_Emitter* emitter;  // owned by the tree
  QXI_PtclSysNode_Picture* picture;
  std::unique_ptr<QXI_PtclSys_Obj> obj;
  TextureSet set;
  std::vector<DX_V::PCT2> vertices;
  float time = 0;
};
