/*
 * Builds the plain sprite mesh on a clone, converting legacy pictures first so that the clone
 * carries the converted links.
 */
#include "objects/sprites/particle_system_ctrl.h"

#include "objects/sprites/sprite_array_obj.h"

DS_ABObj* DS_ParticleSystemCtrl::CreateRenderObject() {
  ConvertLegacyImages();
  return new DS_SpriteArrayObj(Clone());
}
