#include "effects/registration.h"

void RegisterEffectClasses() {}
