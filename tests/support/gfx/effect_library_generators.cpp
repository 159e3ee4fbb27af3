/*
 * Describes the one effect the particle generators draw with: its declared parameters and, per
 * technique, a pixel shader, a blend mode, the textures it samples and the numbers it reads. Most
 * techniques reuse the shared kModulate, kCopy and BlendShader, while the three-texture composite
 * and a tinted modulate are built here.
 */
#include "support/gfx/effect_library_generators.h"

#include <string>

namespace {

// s0 the scene, s1 and s2 the two layers.
const char kSceneAndLayers[] = R"(ps_2_0
def c9, 1, 1, 1, 1
dcl t0.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
texld r0, t0, s0
texld r1, t0, s1
texld r2, t0, s2
mad r0.xyz, r1, r1.w, r0
mad_sat r0.xyz, r2, r2.w, r0
mov r0.w, c9.w
mov oC0, r0
)";

// The texture x the vertex colour x c0.
const std::string kModulateTinted = SampleShader(At::Given, {"v0", "c0"});

}  // namespace

// The textures of "Main" are listed in the order kSceneAndLayers samples them (s0, s1, s2), so
// swapping two of them swaps the scene and a layer. Likewise, "Color" is the c0 that
// kModulateTinted multiplies by.
const std::vector<EffectEntry>& GeneratorEffectEntries() {
  using T = EffectParameterType;
  // Built once, on the first call, and handed out by a reference that stays valid for the rest of
  // the run.
  static const std::vector<EffectEntry> entries = {
      {"GeneratorEffect",
       "assetpak.dll",
       116,
       {{"Texture1", T::Texture},
        {"Texture2", T::Texture},
        {"Texture3", T::Texture},
        {"Texture", T::Texture},
        {"Color", T::Float4},
        {"Time", T::Float},
        {"Frequency", T::Float},
        {"WMagnitude", T::Float},
        {"BMagnitude", T::Float},
        {"color", T::Float4}},
       {{"BlendMask", kModulate, Blend::Over, {"Texture1"}, {}, true},
        {"JoinMask", kModulate, Blend::Join, {"Texture1"}, {}, true},
        {"CommonTex", kCopy, Blend::Normal, {"Texture1"}, {}},
        {"Blend_ScreenTex",
         BlendShader(BlendInputs::LayerOverScene, BlendFormula::Screen),
         Blend::Opaque,
         {"Texture1", "Texture2"},
         {}},
        {"Blend_ColorDodgeTex",
         BlendShader(BlendInputs::LayerOverScene, BlendFormula::ColorDodge),
         Blend::Opaque,
         {"Texture1", "Texture2"},
         {}},
        {"Blend_SumTex", kCopy, Blend::Sum, {"Texture1"}, {}},
        {"BlendMask_Max", kModulate, Blend::Max, {"Texture1"}, {}, true},
        {"Main", kSceneAndLayers, Blend::Opaque, {"Texture1", "Texture2", "Texture3"}, {}},
        {"Blend_Normal", kModulateTinted, Blend::Normal, {"Texture"}, {"Color"}},
        {"CommonVretexColor", kModulate, Blend::Normal, {"Texture1"}, {}}}},
  };
  return entries;
}
