#include "support/gfx/effect_library_entries.h"

#include <string>

namespace {

using States = std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>>;

constexpr DWORD kWriteColour = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;

// Blending on with `op`, source and target factors for colour and alpha alike.
States Blending(DWORD op, DWORD source, DWORD target) {
  return {{D3DRS_CULLMODE, D3DCULL_NONE},
          {D3DRS_ALPHABLENDENABLE, TRUE},
          {D3DRS_BLENDOP, op},
          {D3DRS_SRCBLEND, source},
          {D3DRS_DESTBLEND, target}};
}

// The passes of a technique, each pass's states. A join takes three: the target's colour
// weighed by the target's alpha under the layer, then by one minus the layer's alpha, both
// keeping the target's alpha; then the larger of that and the layer's colour, the layer's
// alpha laid over the target's.
std::vector<States> PassStates(Blend blend) {
  switch (blend) {
    case Blend::Opaque:
      return {{{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ALPHABLENDENABLE, FALSE}}};
    case Blend::Normal:
      return {Blending(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA)};
    case Blend::Sum:
      return {Blending(D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE)};
    case Blend::Over:
      return {Blending(D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA)};
    case Blend::Max:
      return {
          {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_BLENDOP, D3DBLENDOP_MAX}}};
    case Blend::Join: {
      std::vector<States> passes = {Blending(D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_DESTALPHA),
                                    Blending(D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA),
                                    Blending(D3DBLENDOP_MAX, D3DBLEND_ONE, D3DBLEND_ONE)};
      for (size_t i = 0; i < 2; ++i) passes[i].push_back({D3DRS_COLORWRITEENABLE, kWriteColour});
      passes[2].insert(passes[2].end(), {{D3DRS_SEPARATEALPHABLENDENABLE, TRUE},
                                         {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
                                         {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
                                         {D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA}});
      return passes;
    }
  }
  return {};
}

std::string SamplerOf(const std::string& texture) { return texture + "Sampler"; }

}  // namespace

// Each texture gets a linear sampler of its own, named after it, clamped at the edges.
EffectDescription Describe(const EffectEntry& entry) {
  EffectDescription d;
  for (const auto& [name, type] : entry.parameters) {
    d.parameters.push_back({name, type, {}, {}, {}});
    if (type == EffectParameterType::Texture)
      d.parameters.push_back({SamplerOf(name),
                              EffectParameterType::Sampler,
                              {},
                              name,
                              {{D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                               {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                               {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                               {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP}}});
  }
  for (const TechniqueEntry& t : entry.techniques) {
    EffectShader shader{t.shader, {}};
    for (size_t i = 0; i < t.textures.size(); ++i)
      shader.constants.push_back({"s" + std::to_string(i), SamplerOf(t.textures[i])});
    for (size_t i = 0; i < t.numbers.size(); ++i)
      shader.constants.push_back({"c" + std::to_string(i), t.numbers[i]});
    std::vector<States> passes = PassStates(t.blend);
    // Only the last pass lays the layer's alpha.
    if (t.writesAlpha)
      passes.back().push_back({D3DRS_COLORWRITEENABLE, kWriteColour | D3DCOLORWRITEENABLE_ALPHA});
    for (size_t i = 0; i < passes.size(); ++i)
      d.passes.push_back({t.name, "P" + std::to_string(i), std::move(passes[i]), {}, shader});
  }
  return d;
}

// ---- shared shaders ---------------------------------------------------------------------

std::string SampleShader(At at, std::initializer_list<const char*> factors) {
  std::string text = "ps_2_0\n";
  for (const char* factor : factors)
    if (std::string(factor) == "v0") text += "dcl v0\n";
  text += "dcl t0.xy\ndcl_2d s0\n";
  if (at == At::Given) {
    text += "texld r0, t0, s0\n";
  } else {
    text += at == At::PlusC0 ? "add r1.xy, t0, c0\n" : "add r1.xy, t0, -c0\n";
    text += "texld r0, r1, s0\n";
  }
  for (const char* factor : factors) text += std::string("mul r0, r0, ") + factor + "\n";
  return text + "mov oC0, r0\n";
}

const std::string kModulate = SampleShader(At::Given, {"v0"});
const std::string kCopy = SampleShader(At::Given, {});

// b in r1, g in r2.xyz and k in r2.w; the formula leaves the result in r0.xyz.
std::string BlendShader(BlendInputs inputs, BlendFormula formula) {
  std::string text =
      "ps_2_0\n"
      "def c8, 0.00390625, 0, 0, 0\n"
      "def c9, 1, 1, 1, 1\n"
      "dcl t0.xy\n"
      "dcl_2d s0\n";
  if (inputs != BlendInputs::ColourOverBackground) text += "dcl_2d s1\n";
  text += "texld r1, t0, s0\n";
  switch (inputs) {
    case BlendInputs::GlowOverScene:
      text += "texld r2, t0, s1\nmul r2, r2, c0\n";
      break;
    case BlendInputs::LayerOverScene:
      text += "texld r2, t0, s1\n";
      break;
    case BlendInputs::ColourOverBackground:
      text += "mov r2, c0\n";
      break;
  }
  switch (formula) {
    case BlendFormula::Normal:
      text += "lrp r0.xyz, r2.w, r2, r1\n";
      break;
    case BlendFormula::Screen:
      text +=
          "mul r3.xyz, r2, r2.w\n"
          "add r4.xyz, c9, -r1\n"
          "mad r0.xyz, r3, r4, r1\n";
      break;
    case BlendFormula::ColorDodge:
      text +=
          "mad r3.xyz, r2, -r2.w, c9\n"
          "max r3.xyz, r3, c8.x\n"
          "rcp r4.x, r3.x\n"
          "rcp r4.y, r3.y\n"
          "rcp r4.z, r3.z\n"
          "mul r0.xyz, r1, r4\n";
      break;
    case BlendFormula::Add:
      text += "mad r0.xyz, r2, r2.w, r1\n";
      break;
  }
  return text +
         "mov_sat r0.xyz, r0\n"
         "mov r0.w, c9.w\n"
         "mov oC0, r0\n";
}
