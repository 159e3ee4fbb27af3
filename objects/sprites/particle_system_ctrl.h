#pragma once
#include "objects/sprites/base_sprite_prop.h"

// The base of every concrete sprite constructor. It adds nothing to the stored form; its
// run-time object is the plain sprite mesh, made on a clone once the oldest pictures are
// filed with the current document.
class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
 public:
  DS_ABObj* CreateRenderObject() override;
};
