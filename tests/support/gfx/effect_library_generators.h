#pragma once
#include <vector>

#include "support/gfx/effect_library_entries.h"

// "GeneratorEffect" ("assetpak.dll", 116), the effect the particle generators draw with:
// textures "Texture1", "Texture2", "Texture3", "Texture", float4 "Color"; and, declared for
// the plant's setters only, floats "Time", "Frequency", "WMagnitude", "BMagnitude" and
// float4 "color".
// - "BlendMask": "Texture1" x vertex colour, added over the target weighed by one minus its
//   alpha (colour and alpha alike): into a target cleared to transparent black a layer
//   leaves its own colour and alpha;
// - "JoinMask": the same colour c with its alpha a; the target's colour becomes the larger
//   of c and the target's colour x the target's alpha x (1 - a), its alpha a plus the
//   target's x (1 - a). Into a target cleared to transparent white a layer leaves its own
//   colour and alpha; sprites of one colour overlapping keep that colour;
// - "BlendMask_Max": "Texture1" x vertex colour, the larger of it and the target per
//   channel;
// - these three draw into the generator's targets and write alpha there whatever the
//   device's colour write mask, since the techniques composing the targets read it;
// - "CommonTex": "Texture1" blended normally; "Blend_SumTex": "Texture1" added weighed by
//   its alpha;
// - "Blend_ScreenTex", "Blend_ColorDodgeTex": the layer g = "Texture2", with its alpha a,
//   screened (b + g a (1 - b)) or dodged (b / (1 - g a)) over the scene b = "Texture1",
//   written opaque;
// - "Main": the scene "Texture1" + "Texture2" and "Texture3" each weighed by its alpha,
//   written opaque (a plant drawn through it shows what those textures hold, not a sway);
// - "Blend_Normal": "Texture" x vertex colour x "Color", blended normally;
// - "CommonVretexColor": "Texture1" x vertex colour, blended normally.
const std::vector<EffectEntry>& GeneratorEffectEntries();
