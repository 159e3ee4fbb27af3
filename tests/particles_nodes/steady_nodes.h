#pragma once
#include <vector>

#include "core/math/scalar.h"
#include "particles_nodes/effects/angle_effects.h"
#include "particles_nodes/effects/multiplicator_effects.h"
#include "particles_nodes/nodes/picture_node.h"
#include "particles_nodes/physics/emitting_physics.h"
#include "particles_nodes/system/constructor.h"
#include "particles_nodes/transforms/life_transforms.h"

// The effects the steady systems' particles carry: a random alpha factor and a spin.
inline void AddAlphaFactorAndSpin(EffectList& effects) {
  auto* variator = new QXI_PtclSysEffect<QXI_PtclSysEff_VariatorMF>();
  variator->index = 2;
  variator->factor.param->base.Set(50);
  effects.Value().push_back(DS_SafePtr<QXI_ParticlSystem_Effect>(variator));
  effects.Value().push_back(
      DS_SafePtr<QXI_ParticlSystem_Effect>(new QXI_PtclSysEffect<QXI_PtclSysEffect_Spin>()));
}

// How long a steady system's particles live: all a second, so that they die in the order
// they were born, or each as drawn from a base and a spread, as authored lifetimes vary, so
// that they die out of that order.
enum class Lifetimes { kEqual, kVaried };

// A source whose particles each draw their lifetime as they are made: 1.6 s less a spread
// of 75 %, so from 0.4 s to 1.6 s, a second on average.
class VariedLifeSource : public QXI_PtclSysPhys_Source {
 public:
  VariedLifeSource() {
    spread_.base.SetScale(0.01f);
    spread_.base.Set(160);
    spread_.spread.Set(75);
  }
  void OnParticleCreated(PtclSysParticle& particle) override {
    AttachTransform<PtclTr_MaxAge>(particle, spread_.SpreadValue(RandomInRange(0, 1)));
  }

 private:
  SpreadFloatParam spread_;
};

// A source born at `live` per second, whose particles live a second (on average).
inline QXI_PtclSysPhys_Source* MakeSteadySource(unsigned int live, Lifetimes lifetimes) {
  QXI_PtclSysPhys_Source* source =
      lifetimes == Lifetimes::kVaried ? new VariedLifeSource() : new QXI_PtclSysPhys_Source();
  source->emitCount.base.Set(live);
  return source;
}

// A source under the root whose particles each carry a picture with two effects, born at
// `live` per second and living a second, so that about `live` pictures stay alive: each
// frame of 1/20 s has births and deaths. The vertices go into plain memory of room enough.
struct SteadyNodeSystem {
  // With `texture` the picture fills real buffers (a device is then needed).
  explicit SteadyNodeSystem(unsigned int live,
                            DS_SafePtr<QXI_TextureSRC> texture = DS_SafePtr<QXI_TextureSRC>(),
                            Lifetimes lifetimes = Lifetimes::kEqual)
      : emitter(new QXI_PtclSysNode_Emitter()), picture(new QXI_PtclSysNode_Picture()) {
    emitter->physics = DS_SafePtr<QXI_PtclSysPhys_Points>(MakeSteadySource(live, lifetimes));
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
  SteadyNodeSystem(unsigned int live, Lifetimes lifetimes)
      : SteadyNodeSystem(live, DS_SafePtr<QXI_TextureSRC>(), lifetimes) {}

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
