#pragma once
#include <d3dx9math.h>

#include "core/params/param_bindings.h"
#include "objects/sprite_family/bound_control.h"
#include "objects/sprites/particle_system_ctrl.h"

// Matter that streams one way: sprites move along the direction angle at `flowSpeed`, wobble
// sideways by up to the lateral amplitude (a new wobble now and then, at the lateral rate),
// and meet each edge of the view as that edge's control says. Turned with the flow or
// mirrored by the way they move, as the orientation mode says.
//
// The flow vectors follow the angle through a value binding made at the end of
// construction and of copying, so a clone's vectors always match its angle and speed;
// loading sets angle and speed without telling the binding.
class DS_FlowConstructor : public DS_ParticleSystemCtrl {
 public:
  static constexpr int kVersion = 4;

  DS_FlowConstructor();
  DS_FlowConstructor(const DS_FlowConstructor& other);

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  bool TestValue(const int*) const override { return particleEventFlag != 0; }
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  // In timing mode 0 the timeline's value thins out two or more sprites.
  int GetParticleCount() const override;
  D3DCOLOR ScaleAlpha(D3DCOLOR argb) const override { return WeighAlphaInOpacityMode(argb); }
  DS_BaseSpriteProp* Clone() const override { return new DS_FlowConstructor(*this); }

  // M turns by 360 - alpha degrees; d = M (speed, 0, 0), e = M (0, 1, 0).
  void UpdateFlowVectors(unsigned int angle);
  // The axes of orientation modes 0 and 1; the other modes leave them to the update.
  void Orient(SpriteParticle& sprite) const;

  // The direction, degrees.
  MediaParamT<unsigned int> angle;
  // x 3: the sideways amplitude a; x 0.25: wobble changes per second of the frame clock.
  UINTSclaleTo<float> lateralAmplitude{3.0f, 0.0f, 0};
  UINTSclaleTo<float> lateralRate{0.25f, 0.0f, 0};
  // Pixels per second of the frame clock.
  float flowSpeed = 0;
  // 0 upright, 1 turned with the flow, 2 mirrored by the horizontal motion, 3 by the vertical.
  MediaParamT<int> orientationMode;
  // Top, bottom, left, right.
  DS_BoundControl edges[4];

  D3DXMATRIX flowMatrix;
  D3DXVECTOR4 direction{0, 0, 0, 0};
  D3DXVECTOR4 lateralAxis{0, 0, 0, 0};

 private:
  void BindAngle();

  ParamBindings<DS_FlowConstructor> bindings_{this};
};

// Rain: a flow falling straight down fast, whose drops pulse (placed anew below the lower
// pulse limit) and, turned with the flow, are turned a quarter further. The edges fade a
// drop by a factor of its own, which weighs its alpha with its pulse.
class DS_RainConstructor : public DS_FlowConstructor {
 public:
  static constexpr int kVersion = 1;

  DS_RainConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  bool TestValue(const int* value) const override { return *value > 1; }
  void InitParticle(SpriteParticle& sprite) override;
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_RainConstructor(*this); }

  D3DXMATRIX dropMatrix;
};
