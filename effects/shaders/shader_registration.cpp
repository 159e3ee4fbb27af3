#include "effects/shaders/shader_registration.h"

#include "core/registry/registry.h"
#include "effects/shaders/background_copy.h"
#include "effects/shaders/pattern_brush.h"

void RegisterShaderEffectClasses() {
  RegisterClass<DS_PatternBrush>({L"DS_PatternBrush"});
  RegisterClass<DS_PatternBrushC>({L"DS_PatternBrushC"});
  RegisterClass<DS_BackgroundCopy>({L"DS_BackgroundCopy"});
}
