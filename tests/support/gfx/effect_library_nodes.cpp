#include "support/gfx/effect_library_nodes.h"

#include "support/gfx/effect_library_tree.h"

namespace {

// s0 the texture, premultiplied; the vertex colour weighed by its alpha.
const char kPremultipliedModulate[] = R"(ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, v0
mul r0.xyz, r0, v0.w
mov oC0, r0
)";

// s0 the glow texture, s1 the background; c0 the glow colour (rgb), c1 its brightness
// (x). The glow g is left in r2, the background b in r1.
std::string GlowOverBackground(const std::string& formula) {
  return std::string(
             "ps_2_0\n"
             "def c7, 0.00390625, 0, 0, 0\n"
             "def c8, 0.33333334, 0.33333334, 0.33333334, 0\n"
             "def c9, 1, 1, 1, 1\n"
             "dcl t0.xy\n"
             "dcl_2d s0\n"
             "dcl_2d s1\n"
             "texld r0, t0, s0\n"
             "texld r1, t0, s1\n"
             "dp3 r5.x, r0, c8\n"
             "mul r2.xyz, c0, c1.x\n"
             "mul r2.xyz, r2, r5.x\n") +
         formula +
         "mov r1.w, c9.w\n"
         "mov oC0, r1\n";
}

// The radial glow's effect, which the tree's leaves draw with as well.
EffectEntry RadialGlowEntry() {
  EffectEntry entry{"RadialGlowEffect",
                    "assetpak.dll",
                    185,
                    {{"Texture0", EffectParameterType::Texture}},
                    {{"BlendNormal_AlphaPM", kPremultipliedModulate, Blend::Over, {"Texture0"}, {}},
                     {"BlendSum", kModulate, Blend::Sum, {"Texture0"}, {}}}};
  for (auto& parameter : TreeLeafParameters()) entry.parameters.push_back(parameter);
  for (auto& technique : TreeLeafTechniques()) entry.techniques.push_back(technique);
  return entry;
}

// The glow colour laid over the scene, weighed by how bright the blurred picture is (the
// player writes no alpha into its targets) x the glow brightness: a black shadow darkens.
// s0 the glow texture; c0 the colour (rgb), c1 the brightness (x).
const char kGlowLaidOver[] = R"(ps_2_0
def c9, 0.33333334, 0.33333334, 0.33333334, 0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
dp3 r2.x, r0, c9
mul_sat r1.w, r2.x, c1.x
mov r1.xyz, c0
mov oC0, r1
)";

const std::string kGlowLinearDodge = GlowOverBackground("add_sat r1.xyz, r1, r2\n");
const std::string kGlowColorDodge = GlowOverBackground(
    "add r3.xyz, c9, -r2\n"
    "max r3.xyz, r3, c7.x\n"
    "rcp r4.x, r3.x\n"
    "rcp r4.y, r3.y\n"
    "rcp r4.z, r3.z\n"
    "mul_sat r1.xyz, r1, r4\n");

}  // namespace

std::vector<TechniqueEntry> NodeGlowTechniques() {
  const std::vector<std::string> numbers = {"GlowColor", "GlowBrightness"};
  return {{"DrawGlowNormal", kGlowLaidOver, Blend::Normal, {"GlowTexture"}, numbers},
          GlowScreenTechnique("GlowTexture"),
          {"DrawGlowLinearDodge", kGlowLinearDodge, Blend::Opaque, {"GlowTexture", "Background"}, numbers},
          {"DrawGlowColorDodge", kGlowColorDodge, Blend::Opaque, {"GlowTexture", "Background"}, numbers}};
}

const std::vector<EffectEntry>& NodeEffectEntries() {
  using T = EffectParameterType;
  static const std::vector<EffectEntry> entries = {
      {"NodePictureEffect",
       "assetpak.dll",
       306,
       {{"Texture0", T::Texture}, {"Texture1", T::Texture}},
       {{"BlendNormal_PMTexture", kPremultipliedModulate, Blend::Over, {"Texture0"}, {}},
        {"BlendSum_PMTexture", kModulate, Blend::Sum, {"Texture0"}, {}},
        {"BlendNormal_AlphaPM", kPremultipliedModulate, Blend::Over, {"Texture0"}, {}},
        {"BlendNormal", kPremultipliedModulate, Blend::Over, {"Texture0"}, {}},
        {"BlendSum", kModulate, Blend::Sum, {"Texture0"}, {}}}},
      RadialGlowEntry(),
  };
  return entries;
}
