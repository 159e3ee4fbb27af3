#pragma once
#include <vector>

#include "support/gfx/effect_library_entries.h"

// "PlantEffect" (test-side id ("assetpak.dll", 902)), the sway a plant's project links:
// "Main" reads "Texture" moved sideways by "Time" x "Frequency" x "WMagnitude" +
// "BMagnitude" (texture widths, the same over the whole picture), times the vertex colour
// and "color", blended normally.
const std::vector<EffectEntry>& PlantEffectEntries();
