/*
 * Describes the plant's sway: one technique whose shader moves the texture sideways before reading
 * it, then tints it by vertex colour and "color".
 */
#include "support/gfx/effect_library_plant.h"

namespace {

// c0 "Time", c1 "Frequency", c2 "WMagnitude", c3 "BMagnitude", c4 "color".
const char kSway[] = R"(ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
mul r1.x, c0.x, c1.x
mad r1.x, r1.x, c2.x, c3.x
add r1.x, t0.x, r1.x
mov r1.y, t0.y
texld r0, r1, s0
mul r0, r0, v0
mul r0, r0, c4
mov oC0, r0
)";

}  // namespace

const std::vector<EffectEntry>& PlantEffectEntries() {
  using T = EffectParameterType;
  // The numbers bind in order to c0..c4. For example, Time 2, Frequency 0.5, WMagnitude 0.1 and
  // BMagnitude 0 move the picture by 0.1 of its width.
  static const std::vector<EffectEntry> entries = {
      {"PlantEffect",
       "assetpak.dll",
       902,
       {{"Texture", T::Texture},
        {"Time", T::Float},
        {"Frequency", T::Float},
        {"WMagnitude", T::Float},
        {"BMagnitude", T::Float},
        {"color", T::Float4}},
       {{"Main",
         kSway,
         Blend::Normal,
         {"Texture"},
         {"Time", "Frequency", "WMagnitude", "BMagnitude", "color"}}}},
  };
  return entries;
}
