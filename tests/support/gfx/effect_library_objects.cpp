/*
 * Describes the effects the sprite and text objects draw with, as tables of parameters and
 * techniques. The explosion shader and the shifted modulate are fixed. TextShader assembles the
 * four text shaders from a fill kind and a fade flag, and its register layout (c0 colour, c1
 * shift, c2 fade, c3 fill scale) must match the order of each technique's numbers.
 */
#include "support/gfx/effect_library_objects.h"

#include <string>

namespace {

// s0 the gradient, s1 the noise; c0 and c1 the two colours, c2 the noise shift.
const char kExplosion[] = R"(ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
add r1.xy, t0, c2
texld r2, r1, s1
mul r3.xyz, r0, c0
mad r3.xyz, r2, c1, r3
mul r3.w, r0.w, v0.w
mov oC0, r3
)";

// The texture read at uv + c0, x the vertex colour.
const std::string kShiftedModulate = SampleShader(At::PlusC0, {"v0"});

// What colours the letters.
enum class TextFill { None, Colour, Texture };

// s0 the text, s1 its effect picture, s2 the fill; c0 the colour, c1 the shift, c2 the fade
// (a faded text only), c3 the fill's scale.
std::string TextShader(TextFill fill, bool faded) {
  std::string text = "ps_2_0\ndcl t0.xy\ndcl_2d s0\n";
  // The effect picture is declared for either fill and the fill texture only for
  // TextFill::Texture, so a text without fill declares s0 alone.
  if (fill != TextFill::None) text += "dcl_2d s1\n";
  if (fill == TextFill::Texture) text += "dcl_2d s2\n";
  // The text's alpha is the colour's alpha times the text picture's alpha read at uv + c1; e.g.
  // c0.w 0.5 and a texel alpha of 0.8 give 0.4.
  text +=
      "add r1.xy, t0, c1\n"
      "texld r2, r1, s0\n"
      "mul r0.w, c0.w, r2.w\n";
  // The fade scales that alpha once more: with c2.x 0.5, the 0.4 above becomes 0.2.
  if (faded) text += "mul r0.w, r0.w, c2.x\n";
  switch (fill) {
    case TextFill::None:
      text += "mov r0.xyz, c0\n";
      break;
    case TextFill::Colour:
      // The effect picture is read at the unshifted uv; only the text picture moves with c1.
      text += "texld r3, t0, s1\nmul r0.xyz, c0, r3\n";
      break;
    case TextFill::Texture:
      // The fill is tiled by c3, so with c3 (2, 2) it repeats twice across. Here c0 gives only its
      // alpha; its colour is not used.
      text += "texld r3, t0, s1\nmul r4.xy, t0, c3\ntexld r5, r4, s2\nmul r0.xyz, r5, r3\n";
      break;
  }
  return text + "mov oC0, r0\n";
}

}  // namespace

// Numbers are listed in register order, c0 first, so "Color", "Shift", "Fade_Alpha" and
// "fill_tex_scale" land where TextShader reads them. ParticleTextEffect's "Shadow" is built
// without the fade and reads no c2.
const std::vector<EffectEntry>& ObjectEffectEntries() {
  using T = EffectParameterType;
  static const std::vector<EffectEntry> entries = {
      {"SpriteEffect",
       "assetpak.dll",
       97,
       {{"Texture1", T::Texture},
        {"Texture2", T::Texture},
        {"BlendColor", T::Float4},
        {"Shift", T::Float2},
        {"GradientTex", T::Texture},
        {"NoiseTex", T::Texture},
        {"color1", T::Float3},
        {"color2", T::Float3},
        {"noise_shift", T::Float4},
        {"noise_params", T::Float3},
        {"time", T::Float2},
        {"phase_3rd", T::Float2},
        {"phase_1st", T::Float}},
       {{"Blend_Max", kModulate, Blend::Max, {"Texture1"}, {}, true},
        {"Blend_Screen",
         BlendShader(BlendInputs::GlowOverScene, BlendFormula::Screen),
         Blend::Opaque,
         {"Texture1", "Texture2"},
         {"BlendColor"}},
        {"Blend_Normal",
         BlendShader(BlendInputs::GlowOverScene, BlendFormula::Normal),
         Blend::Opaque,
         {"Texture1", "Texture2"},
         {"BlendColor"}},
        {"Common", kModulate, Blend::Normal, {"Texture1"}, {}},
        {"CommonVretexColor", kModulate, Blend::Normal, {"Texture1"}, {}},
        {"ScrollText", kShiftedModulate, Blend::Normal, {"Texture1"}, {"Shift"}},
        {"Main",
         kExplosion,
         Blend::Normal,
         {"GradientTex", "NoiseTex"},
         {"color1", "color2", "noise_shift"}}}},
      {"ParticleTextEffect",
       "assetpak.dll",
       198,
       {{"Texture", T::Texture}, {"Shift", T::Float2}, {"Color", T::Float4}},
       {{"Main", kShiftedModulate, Blend::Normal, {"Texture"}, {"Shift"}},
        {"Shadow", TextShader(TextFill::None, false), Blend::Normal, {"Texture"}, {"Color", "Shift"}}}},
      {"TextPictureEffect",
       "assetpak.dll",
       901,
       {{"wvpMatrix", T::Float4x4},
        {"TaxtImg", T::Texture},
        {"TextEffect", T::Texture},
        {"Filling", T::Texture},
        {"Fade_Alpha", T::Float},
        {"fade_pos", T::Float4},
        {"Color", T::Float4},
        {"Shift", T::Float4},
        {"fill_tex_scale", T::Float2}},
       {{"Background", kCopy, Blend::Normal, {"TaxtImg"}, {}},
        {"Shadow",
         TextShader(TextFill::None, true),
         Blend::Normal,
         {"TaxtImg"},
         {"Color", "Shift", "Fade_Alpha"}},
        {"MainColorFill",
         TextShader(TextFill::Colour, true),
         Blend::Normal,
         {"TaxtImg", "TextEffect"},
         {"Color", "Shift", "Fade_Alpha"}},
        {"MainTexFill",
         TextShader(TextFill::Texture, true),
         Blend::Normal,
         {"TaxtImg", "TextEffect", "Filling"},
         {"Color", "Shift", "Fade_Alpha", "fill_tex_scale"}}}},
  };
  return entries;
}
