#pragma once
#include <vector>

#include "support/gfx/effect_library_entries.h"

// The effects the sprite and text objects draw with, all filed in "assetpak.dll". Where a
// technique reads a number only to pick one component, the others are declared for the
// player's setters and read by nothing.
//
// "SpriteEffect" (97), the glowing discharge's default, which the explosion and the
// sprite texts link too: textures "Texture1", "Texture2", "GradientTex", "NoiseTex"; float4
// "BlendColor", float2 "Shift"; the explosion's float3 "color1", "color2", "noise_params",
// float4 "noise_shift", float2 "time", "phase_3rd" and float "phase_1st".
// - "Blend_Max": "Texture1" x vertex colour, the larger of it and the target per channel,
//   alpha written whatever the device's colour write mask (the glow is mixed by it);
// - "Blend_Screen", "Blend_Normal": the glow g = "Texture2" x "BlendColor", with its alpha
//   a, screened (b + g a (1 - b)) or mixed (b + (g - b) a) over the scene b = "Texture1",
//   written opaque;
// - "Common", "CommonVretexColor": "Texture1" x vertex colour, blended normally;
// - "ScrollText": "Texture1" read at uv + "Shift", x vertex colour, blended normally;
// - "Main": "GradientTex" x "color1" + "NoiseTex" read at uv + "noise_shift".xy x "color2",
//   its alpha the gradient's x the vertex colour's, blended normally.
//
// "ParticleTextEffect" (198), the single-particle texts': texture "Texture", float2
// "Shift", float4 "Color".
// - "Main": "Texture" read at uv + "Shift", x vertex colour, blended normally;
// - "Shadow": "Color", its alpha x the alpha of "Texture" read at uv + "Shift", blended
//   normally.
//
// "TextPictureEffect" (901, a key of the tests' own for the text pictures' link):
// float4x4 "wvpMatrix", textures "TaxtImg", "TextEffect", "Filling", float "Fade_Alpha",
// float4 "fade_pos", "Color", "Shift", float2 "fill_tex_scale". The text's alpha is
// "Color".a x the alpha of "TaxtImg" read at uv + "Shift".xy x "Fade_Alpha"; all four
// blend normally.
// - "Background": "TaxtImg" as it is;
// - "Shadow": "Color" at the text's alpha;
// - "MainColorFill": "Color" x "TextEffect" at the text's alpha;
// - "MainTexFill": "Filling" read at uv x "fill_tex_scale", x "TextEffect", at the text's
//   alpha.
const std::vector<EffectEntry>& ObjectEffectEntries();
