#include "support/gfx/effect_library.h"

#include <string>

#include "support/gfx/effect_library_entries.h"
#include "support/gfx/effect_library_fx.h"
#include "support/gfx/effect_library_generators.h"
#include "support/gfx/effect_library_nodes.h"
#include "support/gfx/effect_library_objects.h"
#include "support/gfx/effect_library_plant.h"

namespace {

// ---- pixel shaders ----------------------------------------------------------------------
// Textures are read from s0, s1 in the order a technique lists them, numeric parameters
// from c0, c1 likewise. Every shader reads the first texture coordinate pair.

// s0 the texture, s1 the background. The texture is a ribbon drawn over black into a
// target whose alpha the player never writes, so its coverage a is read from its brightest
// channel (exact for a colour with one full channel): the factor is lerp(1, colour, a),
// that is 1 - a + the texel.
const char kMultiplyBackground[] = R"(ps_2_0
def c9, 1, 1, 1, 1
dcl t0.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t0, s1
max r3.x, r0.x, r0.y
max r3.x, r3.x, r0.z
add r2.xyz, r0, c9
add r2.xyz, r2, -r3.x
mul r1.xyz, r1, r2
mov r1.w, c9.w
mov oC0, r1
)";

// The player never writes alpha into its targets, so the glow reads how bright the blurred
// picture is. c0 the glow colour (rgb), c1 its brightness (x).
const char kGlow[] = R"(ps_2_0
def c9, 0.33333334, 0.33333334, 0.33333334, 1
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
dp3 r2.x, r0, c9
mul r1.xyz, c0, c1.x
mul r1.xyz, r1, r2.x
mov r1.w, c9.w
mov oC0, r1
)";

// s0 the glow texture, s1 the background; c0 and c1 as kGlow.
const char kGlowScreen[] = R"(ps_2_0
def c8, 0.33333334, 0.33333334, 0.33333334, 0
def c9, 1, 1, 1, 1
dcl t0.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t0, s1
dp3 r4.x, r0, c8
mul r2.xyz, c0, c1.x
mul r2.xyz, r2, r4.x
add r3.xyz, c9, -r1
mad r1.xyz, r2, r3, r1
mov r1.w, c9.w
mov oC0, r1
)";

}  // namespace

TechniqueEntry GlowScreenTechnique(const std::string& texture) {
  return {
      "DrawGlowScreen", kGlowScreen, Blend::Opaque, {texture, "Background"}, {"GlowColor", "GlowBrightness"}};
}

std::vector<TechniqueEntry> ParticleGlowTechniques() {
  return {{"DrawGlowNormal", kGlow, Blend::Sum, {"Texture0"}, {"GlowColor", "GlowBrightness"}},
          GlowScreenTechnique("Texture0")};
}

namespace {

// A five-tap Gaussian (1 4 6 4 1) along x or y; c0 and c1 the target's width and height in
// texels. A pixel of the player's full-target quad samples at a texel corner, so the taps
// are moved half a texel on both axes onto texel centres: the picture neither shifts nor
// smears from pass to pass.
std::string GaussianShader(const std::string& axis) {
  std::string text =
      "ps_2_0\n"
      "def c9, 0.0625, 0.25, 0.375, 0.5\n"
      "def c10, -2, -1, 1, 2\n"
      "dcl t0\n"
      "dcl_2d s0\n"
      "rcp r0.x, c0.x\n"
      "rcp r0.y, c1.x\n"
      "mov r8, t0\n"
      "mad r8.xy, r0, c9.w, t0\n"
      "mov r1, r8\n";
  const char* taps[4][2] = {{"c10.x", "r2"}, {"c10.y", "r3"}, {"c10.z", "r5"}, {"c10.w", "r6"}};
  for (const auto& [offset, sample] : taps) {
    text += "mad r1." + axis + ", r0." + axis + ", " + offset + ", r8." + axis + "\n";
    text += std::string("texld ") + sample + ", r1, s0\n";
  }
  return text +
         "texld r4, r8, s0\n"
         "mul r7, r2, c9.x\n"
         "mad r7, r3, c9.y, r7\n"
         "mad r7, r4, c9.z, r7\n"
         "mad r7, r5, c9.y, r7\n"
         "mad r7, r6, c9.x, r7\n"
         "mov oC0, r7\n";
}

const std::string kBlurAlongX = GaussianShader("x");
const std::string kBlurAlongY = GaussianShader("y");

// s0 the texture, s1 the mask; c0 the colour.
const char kMaskedColour[] = R"(ps_2_0
dcl t0.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t0, s1
mul r0, r0, c0
mul r0.w, r0.w, r1.w
mov oC0, r0
)";

// The particle systems' blend techniques, which every particle effect holds.
std::vector<TechniqueEntry> ParticleTechniques() {
  return {{"BlendNormal", kModulate, Blend::Normal, {"Texture0"}, {}},
          {"BlendSum", kModulate, Blend::Sum, {"Texture0"}, {}},
          {"BlendMultiplay", kMultiplyBackground, Blend::Opaque, {"Texture0", "Background"}, {}}};
}

// ---- the table --------------------------------------------------------------------------

// The particle, glow and blur effect of the resource module: the blend techniques, a
// node's shadow and outer glow, the blur and the inner glow.
EffectEntry ModuleParticleEntry() {
  using T = EffectParameterType;
  EffectEntry entry{"ParticleEffect",
                    "assetpak.dll",
                    202,
                    {{"Texture0", T::Texture},
                     {"Background", T::Texture},
                     {"Texture", T::Texture},
                     {"Mask", T::Texture},
                     {"GlowColor", T::Float3},
                     {"GlowBrightness", T::Float},
                     {"GlowTexture", T::Texture},
                     {"TexW", T::Float},
                     {"TexH", T::Float},
                     {"Color", T::Float4}},
                    ParticleTechniques()};
  for (TechniqueEntry& technique : NodeGlowTechniques()) entry.techniques.push_back(std::move(technique));
  for (TechniqueEntry technique : std::initializer_list<TechniqueEntry>{
           {"GaussianBlurVFirst", kBlurAlongY, Blend::Opaque, {"Texture"}, {"TexW", "TexH"}},
           {"GaussianBlurH", kBlurAlongX, Blend::Opaque, {"Texture"}, {"TexW", "TexH"}},
           {"GaussianBlurV", kBlurAlongY, Blend::Opaque, {"Texture"}, {"TexW", "TexH"}},
           {"InnerGlowFirstStep", kCopy, Blend::Opaque, {"Texture"}, {}},
           {"MaskedNormalEffect", kMaskedColour, Blend::Normal, {"Texture", "Mask"}, {"Color"}}})
    entry.techniques.push_back(std::move(technique));
  return entry;
}

// The classic systems' own effect, under a key of the tests' own (904) for the link their
// projects hold: the blend techniques and the glow from "Texture0".
EffectEntry ClassicParticleEntry() {
  using T = EffectParameterType;
  EffectEntry entry{"ClassicParticleEffect",
                    "assetpak.dll",
                    904,
                    {{"Texture0", T::Texture},
                     {"Background", T::Texture},
                     {"GlowColor", T::Float3},
                     {"GlowBrightness", T::Float}},
                    ParticleTechniques()};
  for (TechniqueEntry& technique : ParticleGlowTechniques()) entry.techniques.push_back(std::move(technique));
  return entry;
}

const std::vector<EffectEntry>& Entries() {
  static const std::vector<EffectEntry> entries = {ModuleParticleEntry(), ClassicParticleEntry()};
  return entries;
}

}  // namespace

const std::vector<LibraryEffect>& EffectLibrary() {
  static const std::vector<LibraryEffect> library = [] {
    std::vector<LibraryEffect> effects;
    for (const auto* family : {&Entries(), &ObjectEffectEntries(), &GeneratorEffectEntries(),
                               &ScreenEffectEntries(), &NodeEffectEntries(), &PlantEffectEntries()})
      for (const EffectEntry& e : *family) effects.push_back({e.name, e.module, e.resourceId, Describe(e)});
    return effects;
  }();
  return library;
}

const LibraryEffect& FindLibraryEffect(const std::string& name) {
  for (const LibraryEffect& effect : EffectLibrary())
    if (effect.name == name) return effect;
  throw EffectWriterError("no library effect named \"" + name + "\"");
}

std::vector<uint8_t> LibraryEffectBytes(const std::string& name) {
  return WriteEffect(FindLibraryEffect(name).description);
}
