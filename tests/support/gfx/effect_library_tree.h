#pragma once
#include <string>
#include <utility>
#include <vector>

#include "support/gfx/effect_library_entries.h"

// What the particle-system tree's leaves add to the node systems' effect 185, which the
// tree's root draws its leaves with. Textures "Texture0".."Texture2"; the leaf's vertex
// colour is not premultiplied.
// - "BlendNormal": "Texture0" x vertex colour, blended by its alpha;
// - "BlendNormal_AlphaPM" and "BlendSum" stay the node systems';
// - "DrawGlowNormal", "DrawGlowScreen": the particle effect's glow over "Texture0"
//   (the blurred leaf), "Background" beneath the screened one;
// - "PartyBalloon": ("Texture0" x vertex colour) x "LightMapsOpacity".x, plus "Texture1" x
//   .y and "Texture2" x .z in colour, blended by its alpha.
std::vector<std::pair<std::string, EffectParameterType>> TreeLeafParameters();
std::vector<TechniqueEntry> TreeLeafTechniques();
