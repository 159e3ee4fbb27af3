#pragma once
#include <vector>

#include "support/gfx/effect_library_entries.h"

// The full-screen effects and the lights' layers, all filed in "assetpak.dll" and all
// written opaque. The parameters listed as declared are read by no technique: they are
// there so that the player's setters find them.
//
// "FireEffect" (92): the flicker f is the red of "Noise" read at uv + the float2 "c11" times
// the alpha of "Pattern" read at uv + "c12", both coordinates wrapped into 0..1, so the
// flames move with the clock the player hands; f is 0 without those pictures. "Main",
// "MainFX" draw the float3 "ColorK1" + "ColorK2" x f. "AsEffect", drawn by the flame light
// without colours, draws the fire's default ones: (1, v + f / 2, 0), red at heat 0 to
// yellow at 1. Declared: float4x4 "WorldViewProj", "ViewProj"; textures "Mask",
// "Background"; float2 "c13", "bg_scale_factor"; floats "Brightness", "Density".
//
// "UnderwaterEffect" (88): "Main", "MainFX" copy "Background". Declared: float4 "Scale",
// texture "Mask", float2 "frequency", floats "amplitude", "time".
//
// "BumpDistortEffect" (63), the flame light's distortion layer: "BumpmapDistortLow2"
// copies "Background". Declared: texture "Bumpmap", float "stenght", float2 "Offset",
// "bump_scale".
//
// "LightEffect" (76): "Main", "MainFX" give "Background" x the float "multiplier".
// Declared: float4 "Scale", texture "Mask".
//
// "BlendLightEffect" (190), the version-1 link of the blend light: the float4
// "BlendColor" g, with its alpha a, over b = "Background": "Blend_Normal" b + (g - b) a,
// "Blend_Screen" b + g a (1 - b), "Blend_ColorDodge" b / (1 - g a), "Linear_Dodge" and
// "Blend_Sum" b + g a. Declared: texture "Mask"; the wave light's float2 "WaveDir",
// "WavePos", "BgSize" and float "WaveFreq".
//
// "MoveEffect" (91): "Main", "MainFX" read "Background" at uv + the float2 "Direction".
// Declared: float4 "Scale", texture "Mask".
//
// "BackgroundCopyEffect" (75): "Main", "MainFX" read "Background" at uv - the float2
// "offset". Declared: float4 "Scale", texture "Mask".
//
// "ScreenBlurEffect" (903, a key of the tests' own for the blur's project link):
// "BlurPassBG", "BlurPass", "FinalPass" copy "Background". Declared: float "Radius",
// float2 "PixelSize", float4x4 "WorldViewProj", texture "Mask".
//
// "Scale" is a float4 because the player sets it with four floats or with two.
const std::vector<EffectEntry>& ScreenEffectEntries();
