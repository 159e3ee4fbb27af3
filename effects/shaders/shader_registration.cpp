/*
 * Enters every full-screen shader effect class in the generic registry under a wide-string tag
 * equal to its class name. The tags match the block heads written by the shown Save methods, such
 * as DS_PatternBrush and DS_PatternBrushC, so a stored tag maps back to the class that reads it.
 * RegisterShaderEffectClasses must run before any document naming these classes is read.
 */
#include "effects/shaders/shader_registration.h"

#include "core/registry/registry.h"
#include "effects/shaders/background_copy.h"
#include "effects/shaders/blur_fx.h"
#include "effects/shaders/centre_fx.h"
#include "effects/shaders/colour_fx.h"
#include "effects/shaders/direction_fx.h"
#include "effects/shaders/light_fx.h"
#include "effects/shaders/line_fx.h"
#include "effects/shaders/pattern_brush.h"
#include "effects/shaders/water_fx.h"
#include "effects/shaders/waves_fx.h"

void RegisterShaderEffectClasses() {
  RegisterClass<DS_PatternBrush>({L"DS_PatternBrush"});
  // The subclass needs an entry of its own because its Save writes its own block head.
  RegisterClass<DS_PatternBrushC>({L"DS_PatternBrushC"});
  RegisterClass<DS_BackgroundCopy>({L"DS_BackgroundCopy"});
  RegisterClass<DS_WavesFX>({L"DS_WavesFX"});
  RegisterClass<DS_LightFX>({L"DS_LightFX"});
  RegisterClass<DS_LightFX_II>({L"DS_LightFX_II"});
  RegisterClass<DS_LightWaveFX>({L"DS_LightWaveFX"});
  RegisterClass<DS_BlureFX>({L"DS_BlureFX"});
  RegisterClass<DS_WaterFX>({L"DS_WaterFX"});
  RegisterClass<DS_MoveFX>({L"DS_MoveFX"});
  RegisterClass<DS_WaterfallFX>({L"DS_WaterfallFX"});
  RegisterClass<DS_CloudFX>({L"DS_CloudFX"});
  RegisterClass<DS_EmberwingLinear>({L"DS_EmberwingLinear"});
  RegisterClass<DS_ExpandFX>({L"DS_ExpandFX"});
  RegisterClass<DS_RadialWaveFX>({L"DS_RadialWaveFX"});
  RegisterClass<DS_RotationFX>({L"DS_RotationFX"});
  RegisterClass<DS_BendFX>({L"DS_BendFX"});
  RegisterClass<DS_EmberwingRadial>({L"DS_EmberwingRadial"});
  RegisterClass<DS_EmberwingVortical>({L"DS_EmberwingVortical"});
  RegisterClass<DS_PerspectiveFX>({L"DS_PerspectiveFX"});
  RegisterClass<DS_StretchFX>({L"DS_StretchFX"});
  RegisterClass<DS_DayToNight>({L"DS_DayToNight"});
  RegisterClass<DS_HeatDistortion>({L"DS_HeatDistortion"});
  RegisterClass<DS_BumpFX>({L"DS_BumpFX"});
}
