/*
 * Registers every classic particle class with the registry under its name. The direct classes come
 * first, then RegisterPresetClasses and RegisterTreeClasses add the preset and tree families. Each
 * class has to be registered before the registry can be asked for it by name.
 */
#include "particles_classic/registration.h"

#include "core/registry/registry.h"
#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "particles_classic/paths/particle_path.h"
#include "particles_classic/presets/preset_registration.h"
#include "particles_classic/single/single_particle.h"
#include "particles_classic/system/through_space_ctrl.h"
#include "particles_classic/tree/tree_registration.h"

void RegisterClassicParticleClasses() {
  // Each registered name is the class name spelled exactly as it appears in the type, so a
  // misspelled type name must also be misspelled here to match.
  RegisterClass<QXI_ThroughSpaceCtrl>({L"QXI_ThroughSpaceCtrl"});
  RegisterClass<QXI_ParticlePath>({L"QXI_ParticlePath"});
  RegisterClass<QXI_ParticleTrace>({L"QXI_ParticleTrace"});
  RegisterClass<QXI_StaticObject>({L"QXI_StaticObject"});
  RegisterClass<QXI_SigleObjectPath>({L"QXI_SigleObjectPath"});
  RegisterClass<QXI_GrovingLine>({L"QXI_GrovingLine"});
  RegisterClass<QXI_SlidingLine>({L"QXI_SlidingLine"});
  RegisterClass<QXI_ShootingLine>({L"QXI_ShootingLine"});
  RegisterClass<QXI_Tears>({L"QXI_Tears"});
  RegisterClass<QXI_WavingLine>({L"QXI_WavingLine"});
  RegisterPresetClasses();
  RegisterTreeClasses();
}
