#include "particles_classic/registration.h"

#include "core/registry/registry.h"
#include "particles_classic/presets/preset_registration.h"
#include "particles_classic/system/through_space_ctrl.h"

void RegisterClassicParticleClasses() {
  RegisterClass<QXI_ThroughSpaceCtrl>({L"QXI_ThroughSpaceCtrl"});
  RegisterPresetClasses();
}
