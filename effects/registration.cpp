/*
 * Registers the effect classes: the fire effect on its own, the flame and underwater lights as
 * members of the DS_2D_Light family, and the remaining lights and shader effects through their own
 * registration calls.
 */
#include "effects/registration.h"

#include "core/registry/registry.h"
#include "effects/fire/fire_fx.h"
#include "effects/lights/light_registration.h"
#include "effects/shader_lights/fake_underwater.h"
#include "effects/shader_lights/flame_light.h"
#include "effects/shaders/shader_registration.h"

void RegisterEffectClasses() {
  RegisterClass<DS_FireFX>({L"DS_FireFX"});
  RegisterFamilyClass<DS_FlameLight, DS_2D_Light>({L"DS_FlameLight"});
  RegisterFamilyClass<FakeUndervater, DS_2D_Light>({L"FakeUndervater"});
  RegisterLightClasses();
  RegisterShaderEffectClasses();
}
