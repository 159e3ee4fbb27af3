#pragma once
#include <string>
#include <vector>

#include "support/gfx/effect_library_entries.h"

// The effects of the node-based particle systems, filed in "assetpak.dll". Textures come
// premultiplied; the vertex colour does not, so the shaders weigh it by its own alpha.
//
// "NodePictureEffect" (306): textures "Texture0", "Texture1".
// - "BlendNormal_PMTexture", "BlendNormal_AlphaPM", "BlendNormal": "Texture0" x vertex
//   colour, its colour x the vertex alpha, laid over the target (one / inverse source
//   alpha);
// - "BlendSum_PMTexture", "BlendSum": "Texture0" x vertex colour, added by its alpha.
//
// "RadialGlowEffect" (185): texture "Texture0"; "BlendNormal_AlphaPM" and "BlendSum" as
// above; the tree leaves' techniques join it (effect_library_tree.h).
//
// Two techniques of the particle effect (202) compose a node's outer glow with the scene:
// the glow g = "GlowColor" x "GlowBrightness" x the brightness of "GlowTexture", over
// b = "Background", written opaque.
// - "DrawGlowLinearDodge": b + g;
// - "DrawGlowColorDodge": b / (1 - g), the divisor kept at 1/256 or more.
const std::vector<EffectEntry>& NodeEffectEntries();

extern const std::string kGlowLinearDodge;
extern const std::string kGlowColorDodge;
