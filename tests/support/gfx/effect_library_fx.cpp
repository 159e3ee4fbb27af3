#include "support/gfx/effect_library_fx.h"

#include <string>

namespace {

// The fire's flicker f: the red of s0 (the noise) read at t0 + c2, times the alpha of s1
// (the pattern) read at t0 + c3, each coordinate wrapped into 0..1 so that the pictures
// scroll for ever. Without pictures f is 0.
std::string Flicker(const char* noiseOffset, const char* patternOffset) {
  return std::string("dcl t0.xy\ndcl_2d s0\ndcl_2d s1\n") + "add r0.xy, t0, " + noiseOffset +
         "\nfrc r0.xy, r0\nadd r1.xy, t0, " + patternOffset +
         "\nfrc r1.xy, r1\ntexld r0, r0, s0\ntexld r1, r1, s1\nmul r2.x, r0.x, r1.w\n";
}

// The fire's colour ColorK1 (c0) + ColorK2 (c1) x f, opaque.
const std::string kFlickeringFire = "ps_2_0\ndef c9, 1, 1, 1, 1\n" + Flicker("c2", "c3") +
                                    "mov r3, c9\nmad r3.xyz, c1, r2.x, c0\nmov oC0, r3\n";

// The fire's default colours, which the flame light's "AsEffect" draw leaves as they are:
// from the base red (ColorK1 (1, 0, 0)) at heat 0 by ColorK2 (0, 1, 0) to full-heat yellow
// at heat 1, opaque. The heat is v + f / 2, f scrolled by c11 (c0) and c12 (c1).
const std::string kDefaultFire = "ps_2_0\ndef c8, 1, 0, 0, 1\ndef c9, 0, 1, 0, 0\ndef c10, 0.5, 0, 0, 0\n" +
                                 Flicker("c0", "c1") +
                                 "mad r2.x, r2.x, c10.x, t0.y\nmad r3, c9, r2.x, c8\nmov oC0, r3\n";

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
       {{"Main", kFlickeringFire, Blend::Opaque, {"Noise", "Pattern"}, {"ColorK1", "ColorK2", "c11", "c12"}},
        {"MainFX",
         kFlickeringFire,
         Blend::Opaque,
         {"Noise", "Pattern"},
         {"ColorK1", "ColorK2", "c11", "c12"}},
        {"AsEffect", kDefaultFire, Blend::Opaque, {"Noise", "Pattern"}, {"c11", "c12"}}}},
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
