#include "effects/registration.h"

#include "effects/lights/light_registration.h"

void RegisterEffectClasses() { RegisterLightClasses(); }
