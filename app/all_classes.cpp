/*
 * Enters the persistent classes of each subsystem by calling that subsystem's own registration
 * function, one after another, starting with core and ending with effects.
 */
#include "app/all_classes.h"

#include "core/registration.h"
#include "effects/registration.h"
#include "geometry/registration.h"
#include "objects/registration.h"
#include "particles_classic/registration.h"
#include "particles_nodes/registration.h"
#include "player/registration.h"

void RegisterAllClasses() {
  RegisterCoreClasses();
  RegisterGeometryClasses();
  RegisterPlayerClasses();
  RegisterClassicParticleClasses();
  RegisterNodeParticleClasses();
  RegisterSceneObjectClasses();
  RegisterEffectClasses();
}
