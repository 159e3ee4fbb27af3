/*
 * Registers each ready-made classic system with the registry under a wide-string class name. The
 * names are the block heads that the classes' Save methods write, such as L"QXI_FieldPtclSys" and
 * L"DS_RainOnGlass".
 */
#include "particles_classic/presets/preset_registration.h"

#include "core/registry/registry.h"
#include "particles_classic/presets/brownian.h"
#include "particles_classic/presets/burst_systems.h"
#include "particles_classic/presets/field_ptcl_sys.h"
#include "particles_classic/presets/rain_on_glass.h"
#include "particles_classic/presets/ray_of_light.h"
#include "particles_classic/presets/splash_systems.h"
#include "particles_classic/presets/stream_vortex.h"

void RegisterPresetClasses() {
  // Each string here equals the block head its class passes to WriteBlockHead. Changing one
  // without the other breaks that pairing.
  RegisterClass<QXI_FieldPtclSys>({L"QXI_FieldPtclSys"});
  RegisterClass<QXI_BrownAnimation>({L"QXI_BrownAnimation"});
  RegisterClass<QXI_Firefly>({L"QXI_Firefly"});
  RegisterClass<QXI_BurstPtclSys>({L"QXI_BurstPtclSys"});
  RegisterClass<QXI_FontainPtclSys>({L"QXI_FontainPtclSys"});
  RegisterClass<DS_PtclFire>({L"DS_PtclFire"});
  RegisterClass<DS_PtclSmoke>({L"DS_PtclSmoke"});
  RegisterClass<DS_PtclFireStream>({L"DS_PtclFireStream"});
  RegisterClass<DS_WaterJet>({L"DS_WaterJet"});
  RegisterClass<DS_LightBeams>({L"DS_LightBeams"});
  RegisterClass<QXI_SplashPtclSys>({L"QXI_SplashPtclSys"});
  RegisterClass<QXI_SprayPtclSys>({L"QXI_SprayPtclSys"});
  RegisterClass<DS_PtclFog>({L"DS_PtclFog"});
  RegisterClass<DS_PtclSmoke3>({L"DS_PtclSmoke3"});
  RegisterClass<DS_BokehLights>({L"DS_BokehLights"});
  RegisterClass<DS_Shimmer>({L"DS_Shimmer"});
  RegisterClass<DS_StreamPtclSys>({L"DS_StreamPtclSys"});
  RegisterClass<DS_PtclSmoke2>({L"DS_PtclSmoke2"});
  RegisterClass<QXI_VortexPtclSys>({L"QXI_VortexPtclSys"});
  RegisterClass<DS_RainOnGlass>({L"DS_RainOnGlass"});
  RegisterClass<DS_RayOfLight>({L"DS_RayOfLight"});
}
