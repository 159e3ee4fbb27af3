#include "effects/lights/light_registration.h"

#include "core/registry/registry.h"
#include "effects/lights/matrix_code_light.h"
#include "effects/lights/water_ring_light.h"

void RegisterLightClasses() {
  RegisterFamilyClass<DS_MatrixCodeLight, DS_2D_Light>({L"DS_MatrixCodeLight"});
  RegisterFamilyClass<DS_WaterRingLight, DS_2D_Light>({L"DS_WaterRingLight"});
}
