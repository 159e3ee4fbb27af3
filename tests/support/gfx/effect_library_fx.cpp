#include "support/gfx/effect_library_fx.h"

#include <string>

namespace {

// c0 as it is, opaque.
const char kSolidColour[] = R"(ps_2_0
def c9, 1, 1, 1, 1
mov r0, c9
mov r0.xyz, c0
mov oC0, r0
)";

// The fire's default colours, which the flame light's "AsEffect" draw leaves as they are:
// from the base red (ColorK1 (1, 0, 0)) at v 0 by ColorK2 (0, 1, 0) to full-heat yellow at
// v 1, opaque.
const char kDefaultFire[] = R"(ps_2_0
def c0, 1, 0, 0, 1
def c1, 0, 1, 0, 0
dcl t0.xy
mad r0, c1, t0.y, c0
mov oC0, r0
)";

const std::string kScaled = SampleShader(At::Given, {"c0.x"});
const std::string kMovedForward = SampleShader(At::PlusC0, {});
const std::string kMovedBack = SampleShader(At::MinusC0, {});

// "Main" and "MainFX", which the full-screen effects choose by their mask mode, drawn alike.
std::vector<TechniqueEntry> MainAndMainFX(const std::string& shader, std::vector<std::string> numbers) {
  return {{"Main", shader, Blend::Opaque, {"Background"}, numbers},
          {"MainFX", shader, Blend::Opaque, {"Background"}, numbers}};
}

TechniqueEntry BlendTechnique(const char* name, BlendFormula formula) {
  return {name,
          BlendShader(BlendInputs::ColourOverBackground, formula),
          Blend::Opaque,
          {"Background"},
          {"BlendColor"}};
}

}  // namespace

const std::vector<EffectEntry>& ScreenEffectEntries() {
  using T = EffectParameterType;
  static const std::vector<EffectEntry> entries = {
      {"FireEffect",
       "assetpak.dll",
       92,
       {{"WorldViewProj", T::Float4x4},
        {"ViewProj", T::Float4x4},
        {"Noise", T::Texture},
        {"Pattern", T::Texture},
        {"c11", T::Float2},
        {"c12", T::Float2},
        {"c13", T::Float2},
        {"bg_scale_factor", T::Float2},
        {"ColorK1", T::Float3},
        {"ColorK2", T::Float3},
        {"Mask", T::Texture},
        {"Background", T::Texture},
        {"Brightness", T::Float},
        {"Density", T::Float}},
       {{"Main", kSolidColour, Blend::Opaque, {}, {"ColorK1"}},
        {"MainFX", kSolidColour, Blend::Opaque, {}, {"ColorK1"}},
        {"AsEffect", kDefaultFire, Blend::Opaque, {}, {}}}},
      {"UnderwaterEffect",
       "assetpak.dll",
       88,
       {{"Scale", T::Float4},
        {"Mask", T::Texture},
        {"Background", T::Texture},
        {"frequency", T::Float2},
        {"amplitude", T::Float},
        {"time", T::Float}},
       MainAndMainFX(kCopy, {})},
      {"BumpDistortEffect",
       "assetpak.dll",
       63,
       {{"Background", T::Texture},
        {"Bumpmap", T::Texture},
        {"stenght", T::Float},
        {"Offset", T::Float2},
        {"bump_scale", T::Float2}},
       {{"BumpmapDistortLow2", kCopy, Blend::Opaque, {"Background"}, {}}}},
      {"LightEffect",
       "assetpak.dll",
       76,
       {{"Scale", T::Float4}, {"Mask", T::Texture}, {"Background", T::Texture}, {"multiplier", T::Float}},
       MainAndMainFX(kScaled, {"multiplier"})},
      {"BlendLightEffect",
       "assetpak.dll",
       190,
       {{"BlendColor", T::Float4},
        {"Mask", T::Texture},
        {"Background", T::Texture},
        {"WaveDir", T::Float2},
        {"WavePos", T::Float2},
        {"BgSize", T::Float2},
        {"WaveFreq", T::Float}},
       {BlendTechnique("Blend_Normal", BlendFormula::Normal),
        BlendTechnique("Blend_Screen", BlendFormula::Screen),
        BlendTechnique("Blend_ColorDodge", BlendFormula::ColorDodge),
        BlendTechnique("Linear_Dodge", BlendFormula::Add), BlendTechnique("Blend_Sum", BlendFormula::Add)}},
      {"MoveEffect",
       "assetpak.dll",
       91,
       {{"Direction", T::Float2}, {"Scale", T::Float4}, {"Mask", T::Texture}, {"Background", T::Texture}},
       MainAndMainFX(kMovedForward, {"Direction"})},
      {"BackgroundCopyEffect",
       "assetpak.dll",
       75,
       {{"offset", T::Float2}, {"Scale", T::Float4}, {"Mask", T::Texture}, {"Background", T::Texture}},
       MainAndMainFX(kMovedBack, {"offset"})},
      {"ScreenBlurEffect",
       "assetpak.dll",
       903,
       {{"Radius", T::Float},
        {"PixelSize", T::Float2},
        {"WorldViewProj", T::Float4x4},
        {"Mask", T::Texture},
        {"Background", T::Texture}},
       {{"BlurPassBG", kCopy, Blend::Opaque, {"Background"}, {}},
        {"BlurPass", kCopy, Blend::Opaque, {"Background"}, {}},
        {"FinalPass", kCopy, Blend::Opaque, {"Background"}, {}}}},
  };
  return entries;
}
