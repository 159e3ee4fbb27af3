#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/gfx/effect_writer.h"

// The effects the scene objects are drawn with, written as real effect binaries for tests
// and the demo project. Techniques and parameters carry the names the player asks for;
// the shaders are simple on purpose, so that a test can predict every pixel:
// - "BlendNormal", "BlendSum": texture x vertex colour, blended over the target with
//   source alpha / inverse source alpha, or added with source alpha / one;
// - "BlendMultiplay": the background x the texture, the texture weighed by its coverage,
//   read from its brightest channel as the texture is drawn over black without alpha
//   (background x (1 - coverage + texture)), written opaque;
// - "DrawGlowNormal", "DrawGlowScreen": in "ClassicParticleEffect" (904, the classic
//   systems' link) the glow of the blurred picture in "Texture0" (effect_library_entries.h);
//   in "ParticleEffect" (202, the resource module's) a node's shadow and glow from
//   "GlowTexture" (effect_library_nodes.h);
// - "GaussianBlurVFirst", "GaussianBlurH", "GaussianBlurV", "InnerGlowFirstStep": plain
//   copies of "Texture", written opaque;
// - "MaskedNormalEffect": "Texture" x "Color", its alpha x the alpha of "Mask", blended
//   normally.
// Every pass sets CullMode none; every texture is read through a linear sampler.

// The library's other families are described where they are listed:
// effect_library_objects.h, effect_library_generators.h, effect_library_fx.h and
// effect_library_plant.h.

// One library effect: its name, where the player finds it in the resource module, and
// what it holds.
struct LibraryEffect {
  std::string name;
  std::string module;
  uint32_t resourceId = 0;
  EffectDescription description;
};

// Every library effect, in a fixed order.
const std::vector<LibraryEffect>& EffectLibrary();

// The effect named `name`; throws EffectWriterError when there is none.
const LibraryEffect& FindLibraryEffect(const std::string& name);

// The written binary of the effect named `name`.
std::vector<uint8_t> LibraryEffectBytes(const std::string& name);
