/*
 * Registers each fixed-function light under its class name as a member of the DS_2D_Light family.
 */
#include "effects/lights/light_registration.h"

#include "core/registry/registry.h"
#include "effects/lights/fake_lake_light.h"
#include "effects/lights/glass_ball_light.h"
#include "effects/lights/matrix_code_light.h"
#include "effects/lights/water_ring_light.h"

void RegisterLightClasses() {
  RegisterFamilyClass<FakeLake2D, DS_2D_Light>({L"FakeLake2D"});
  RegisterFamilyClass<DS_GlassBallLight, DS_2D_Light>({L"DS_GlassBallLight"});
  RegisterFamilyClass<DS_MatrixCodeLight, DS_2D_Light>({L"DS_MatrixCodeLight"});
  RegisterFamilyClass<DS_WaterRingLight, DS_2D_Light>({L"DS_WaterRingLight"});
}
