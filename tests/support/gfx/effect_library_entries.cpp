#include "support/gfx/effect_library_entries.h"

#include <string>

namespace {

std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> StatesFor(Blend blend) {
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states = {{D3DRS_CULLMODE, D3DCULL_NONE}};
  if (blend == Blend::Opaque) {
    states.push_back({D3DRS_ALPHABLENDENABLE, FALSE});
    return states;
  }
  states.push_back({D3DRS_ALPHABLENDENABLE, TRUE});
  // The masks these two build in targets keep their alpha even where the player writes
  // colour only; the effect's end gives the player its mask back.
  if (blend == Blend::Over || blend == Blend::Max)
    states.push_back({D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                  D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA});
  if (blend == Blend::Max) {
    states.push_back({D3DRS_BLENDOP, D3DBLENDOP_MAX});
    return states;
  }
  states.push_back({D3DRS_BLENDOP, D3DBLENDOP_ADD});
  states.push_back({D3DRS_SRCBLEND, blend == Blend::Over ? D3DBLEND_ONE : D3DBLEND_SRCALPHA});
  states.push_back({D3DRS_DESTBLEND, blend == Blend::Sum ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA});
  return states;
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
    EffectPass pass{t.name, "P0", StatesFor(t.blend), {}, {t.shader, {}}};
    for (size_t i = 0; i < t.textures.size(); ++i)
      pass.pixelShader.constants.push_back({"s" + std::to_string(i), SamplerOf(t.textures[i])});
    for (size_t i = 0; i < t.numbers.size(); ++i)
      pass.pixelShader.constants.push_back({"c" + std::to_string(i), t.numbers[i]});
    d.passes.push_back(std::move(pass));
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
