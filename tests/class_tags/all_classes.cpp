/*
 * Registers the core, geometry and player class families, in that order.
 */
#include "class_tags/all_classes.h"

#include "core/registration.h"
#include "geometry/registration.h"
#include "player/registration.h"

void RegisterAllClasses() {
  RegisterCoreClasses();
  RegisterGeometryClasses();
  RegisterPlayerClasses();
}
