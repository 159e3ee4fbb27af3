/*
 * Supplies what the radial glow effect appends for the tree's leaves: extra parameters, plus
 * techniques with a plain modulate first, the particle glow ones next and the balloon last.
 */
#include "support/gfx/effect_library_tree.h"

namespace {

// s0 the balloon, s1 and s2 the light maps; c0 the three opacities.
const char kBalloon[] = R"(ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
texld r0, t0, s0
texld r1, t0, s1
texld r2, t0, s2
mul r0, r0, v0
mul r0, r0, c0.x
mad r0.xyz, r1, c0.y, r0
mad r0.xyz, r2, c0.z, r0
mov oC0, r0
)";

}  // namespace

std::vector<std::pair<std::string, EffectParameterType>> TreeLeafParameters() {
  using T = EffectParameterType;
  return {{"Texture1", T::Texture},        {"Texture2", T::Texture}, {"Background", T::Texture},
          {"LightMapsOpacity", T::Float3}, {"GlowColor", T::Float3}, {"GlowBrightness", T::Float}};
}

std::vector<TechniqueEntry> TreeLeafTechniques() {
  std::vector<TechniqueEntry> techniques = {{"BlendNormal", kModulate, Blend::Normal, {"Texture0"}, {}}};
  for (TechniqueEntry& glow : ParticleGlowTechniques()) techniques.push_back(std::move(glow));
  // LightMapsOpacity lands in c0. With (1, 0.5, 0), the leaf is kept, half of "Texture1" is added
  // and none of "Texture2"; .x scales alpha too, while the maps add colour only.
  techniques.push_back(
      {"PartyBalloon", kBalloon, Blend::Normal, {"Texture0", "Texture1", "Texture2"}, {"LightMapsOpacity"}});
  return techniques;
}
