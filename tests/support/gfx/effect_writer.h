#pragma once
#include <d3d9.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Writes compiled effect binaries (the format whose first DWORD is 0xFEFF0901) from a plain
// description, so that tests get real, working effects where effect text cannot be compiled.
// Shaders are given as shader assembly; the writer assembles them and adds the constant
// table that ties their registers to the effect's parameters by name.
//
// Everything the writer cannot express is refused here, with a message naming the culprit,
// so that no half-formed binary ever reaches the effect loader.

enum class EffectParameterType { Float, Float2, Float3, Float4, Float4x4, Texture, Sampler };

struct EffectParameter {
  std::string name;
  EffectParameterType type = EffectParameterType::Float;
  std::vector<float> initial;  // numeric types: the start value, zeros where short
  std::string texture;         // samplers: the texture parameter they read
  std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> samplerStates;
};

// Ties a shader register to a parameter: "c0".."c255" to a numeric parameter (a 4x4
// matrix takes four registers, uploaded so that `m4x4` computes position x matrix), or
// "s0".."s15" to a sampler parameter.
struct ShaderConstant {
  std::string reg;
  std::string parameter;
};

struct EffectShader {
  std::string assembly;  // empty: no shader of this kind (the vertex pipeline stays fixed)
  std::vector<ShaderConstant> constants;
};

// One pass of the technique it names. Techniques appear in the order of their first pass,
// passes in the order given.
struct EffectPass {
  std::string technique;
  std::string name;
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
  EffectShader vertexShader;
  EffectShader pixelShader;
};

struct EffectDescription {
  std::vector<EffectParameter> parameters;
  std::vector<EffectPass> passes;
};

class EffectWriterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The binary of `description`. Throws EffectWriterError for a description it cannot write.
std::vector<uint8_t> WriteEffect(const EffectDescription& description);
