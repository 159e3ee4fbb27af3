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
// The particle effect (202) composes a node's shadow and outer glow from the blurred
// picture in "GlowTexture": the glow g = "GlowColor" x "GlowBrightness" x the brightness of
// "GlowTexture", with b = "Background" beneath.
// - "DrawGlowNormal": "GlowColor" blended over the target by the weight "GlowBrightness" x
//   the brightness of "GlowTexture" (at most 1);
// - "DrawGlowScreen": b + g - b g; "DrawGlowLinearDodge": b + g;
// - "DrawGlowColorDodge": b / (1 - g), the divisor kept at 1/256 or more;
// the last three written opaque.
const std::vector<EffectEntry>& NodeEffectEntries();
std::vector<TechniqueEntry> NodeGlowTechniques();
