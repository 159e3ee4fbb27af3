/*
 * Serializes an EffectDescription into the binary effect form. The output is a tag, the pool's
 * byte size, a pool of names, type records and values, a head of counts, then parameter, technique
 * and pass records followed by resources, with every offset counting from the pool's start. One
 * Write call checks the parameters, groups the passes into techniques, writes parameters then
 * techniques while pooling their data, and collects sampler texture names and assembled shaders as
 * resources. Object numbers go to textures, sampler textures and shaders in the order they are
 * written.
 */
#include "support/gfx/effect_writer.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "support/gfx/shader_assembly.h"

namespace {

constexpr uint32_t kEffectTag = 0xFEFF0901;
// Marks an absent index, both in resource heads and as IndexOf's not-found result.
constexpr uint32_t kNone = 0xFFFFFFFF;

// The loader's state operations: each state is stored as its row in the loader's table.
constexpr uint32_t kVertexShaderState = 146;
constexpr uint32_t kPixelShaderState = 147;
constexpr uint32_t kTextureState = 164;

// Only the render states listed here can appear in a pass; WriteTechnique fails on any other, so a
// new state needs its row added here.
const std::map<D3DRENDERSTATETYPE, uint32_t>& RenderStateRows() {
  static const std::map<D3DRENDERSTATETYPE, uint32_t> rows = {
      {D3DRS_ZENABLE, 0},         {D3DRS_ZWRITEENABLE, 3},
      {D3DRS_ALPHATESTENABLE, 4}, {D3DRS_SRCBLEND, 6},
      {D3DRS_DESTBLEND, 7},       {D3DRS_CULLMODE, 8},
      {D3DRS_ZFUNC, 9},           {D3DRS_ALPHAREF, 10},
      {D3DRS_ALPHAFUNC, 11},      {D3DRS_ALPHABLENDENABLE, 13},
      {D3DRS_LIGHTING, 48},       {D3DRS_COLORWRITEENABLE, 73},
      {D3DRS_BLENDOP, 75},        {D3DRS_SEPARATEALPHABLENDENABLE, 99},
      {D3DRS_SRCBLENDALPHA, 100}, {D3DRS_DESTBLENDALPHA, 101},
      {D3DRS_BLENDOPALPHA, 102},
  };
  return rows;
}

// CheckParameters rejects sampler states missing here before anything is written, so the at() in
// WriteParameter never throws.
const std::map<D3DSAMPLERSTATETYPE, uint32_t>& SamplerStateRows() {
  static const std::map<D3DSAMPLERSTATETYPE, uint32_t> rows = {
      {D3DSAMP_ADDRESSU, 165},  {D3DSAMP_ADDRESSV, 166},  {D3DSAMP_ADDRESSW, 167},
      {D3DSAMP_MAGFILTER, 169}, {D3DSAMP_MINFILTER, 170}, {D3DSAMP_MIPFILTER, 171},
  };
  return rows;
}

// Every check throws through here, so an invalid description yields no bytes at all rather than a
// partial binary.
[[noreturn]] void Fail(const std::string& message) { throw EffectWriterError(message); }

struct NumericShape {
  D3DXPARAMETER_CLASS parameterClass;
  UINT rows, columns;
};

// Any type not listed, such as Texture or Sampler, comes out as an object with no rows or columns,
// which is what IsNumeric tests for.
NumericShape ShapeOf(EffectParameterType type) {
  switch (type) {
    case EffectParameterType::Float:
      return {D3DXPC_SCALAR, 1, 1};
    case EffectParameterType::Float2:
      return {D3DXPC_VECTOR, 1, 2};
    case EffectParameterType::Float3:
      return {D3DXPC_VECTOR, 1, 3};
    case EffectParameterType::Float4:
      return {D3DXPC_VECTOR, 1, 4};
    case EffectParameterType::Float4x4:
      return {D3DXPC_MATRIX_ROWS, 4, 4};
    default:
      return {D3DXPC_OBJECT, 0, 0};
  }
}

bool IsNumeric(EffectParameterType type) { return ShapeOf(type).parameterClass != D3DXPC_OBJECT; }

// The binary is a header, a pool of names, types and values, then the structure, whose
// offsets all count from the pool's start.
class EffectBinary {
 public:
  // Keeps only a reference, so the description must outlive the writer; WriteEffect uses both
  // within one call.
  explicit EffectBinary(const EffectDescription& description) : d_(description) {}

  // The checks run before anything is pooled. The zero word at offset 0 is where unnamed types,
  // from ObjectType(..., 0) and IntType, point their name.
  std::vector<uint8_t> Write() {
    CheckParameters();
    GroupTechniques();
    pool_.push_back(0);  // offset 0: the empty name

    // Parameters go before techniques, so sampler resources precede the shaders, which follow in
    // technique and pass order.
    for (size_t i = 0; i < d_.parameters.size(); ++i) WriteParameter(i);
    for (size_t t = 0; t < techniques_.size(); ++t) WriteTechnique(t);
    Put(0);  // strings
    Put(static_cast<uint32_t>(resources_.size()));
    for (const std::vector<uint32_t>& resource : resources_) Put(resource);

    // nextObject_ is one past the last object number given out, since numbering starts at 1: two
    // textures and one pixel shader take 1, 2 and 3, and 4 is written.
    std::vector<uint32_t> head = {static_cast<uint32_t>(d_.parameters.size()),
                                  static_cast<uint32_t>(techniques_.size()), 0, nextObject_};
    // The second word is the pool's length in bytes, which tells where the head begins.
    std::vector<uint32_t> file = {kEffectTag, static_cast<uint32_t>(pool_.size() * 4)};
    file.insert(file.end(), pool_.begin(), pool_.end());
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), structure_.begin(), structure_.end());
    std::vector<uint8_t> bytes(file.size() * 4);
    std::memcpy(bytes.data(), file.data(), bytes.size());
    return bytes;
  }

 private:
  // passes point into the description's pass list, which is not changed while writing, so the
  // pointers stay valid.
  struct Technique {
    std::string name;
    std::vector<const EffectPass*> passes;
  };

  // ---- checks -------------------------------------------------------------------------

  const EffectParameter* Find(const std::string& name) const {
    for (const EffectParameter& p : d_.parameters)
      if (p.name == name) return &p;
    return nullptr;
  }

  uint32_t IndexOf(const std::string& name) const {
    for (size_t i = 0; i < d_.parameters.size(); ++i)
      if (d_.parameters[i].name == name) return static_cast<uint32_t>(i);
    return kNone;
  }

  void CheckParameters() const {
    for (const EffectParameter& p : d_.parameters) {
      if (p.name.empty()) Fail("a parameter has no name");
      // A repeated name shows when the name's first index differs from this parameter's position:
      // with a, b, a, the third gets 0, not 2.
      if (IndexOf(p.name) != static_cast<uint32_t>(&p - d_.parameters.data()))
        Fail("parameter \"" + p.name + "\" is declared twice");
      if (IsNumeric(p.type)) {
        const NumericShape s = ShapeOf(p.type);
        // Fewer start values are allowed and are padded with zeros later, so a Float3 accepts zero
        // to three.
        if (p.initial.size() > s.rows * s.columns)
          Fail("parameter \"" + p.name + "\" has more start values than components");
      }
      if (p.type == EffectParameterType::Sampler) {
        const EffectParameter* texture = Find(p.texture);
        if (!texture || texture->type != EffectParameterType::Texture)
          Fail("sampler \"" + p.name + "\" reads \"" + p.texture + "\", which is no texture");
        for (const auto& state : p.samplerStates)
          if (!SamplerStateRows().count(state.first))
            Fail("sampler \"" + p.name + "\" sets a sampler state the writer does not know");
      }
    }
  }

  void GroupTechniques() {
    // Passes join techniques by name, in the order the names first appear, whether or not they are
    // adjacent: passes A in t1, B in t2 and C in t1 give t1 (A, C), then t2 (B).
    if (d_.passes.empty()) Fail("the effect has no pass");
    for (const EffectPass& pass : d_.passes) {
      if (pass.technique.empty()) Fail("pass \"" + pass.name + "\" names no technique");
      auto found = std::find_if(techniques_.begin(), techniques_.end(),
                                [&](const Technique& t) { return t.name == pass.technique; });
      if (found == techniques_.end()) found = techniques_.insert(found, {pass.technique, {}});
      found->passes.push_back(&pass);
    }
  }

  // ---- the pool -----------------------------------------------------------------------

  uint32_t PoolAt() const { return static_cast<uint32_t>(pool_.size() * 4); }

  // Returns the byte offset of the first appended word, which is the form every pool reference
  // takes.
  uint32_t PoolWords(const std::vector<uint32_t>& words) {
    const uint32_t at = PoolAt();
    pool_.insert(pool_.end(), words.begin(), words.end());
    return at;
  }

  uint32_t PoolBytes(const void* data, size_t size) {
    // A length word comes first, then the data padded to whole words: "Main" with its terminator
    // is 5 bytes, so it takes 3 words, and the last three data bytes are zero.
    std::vector<uint32_t> words((size + 3) / 4 + 1, 0);
    words[0] = static_cast<uint32_t>(size);
    std::memcpy(&words[1], data, size);
    return PoolWords(words);
  }

  uint32_t PoolName(const std::string& name) { return PoolBytes(name.c_str(), name.size() + 1); }

  uint32_t ObjectType(D3DXPARAMETER_TYPE type, uint32_t name) {
    return PoolWords({static_cast<uint32_t>(type), D3DXPC_OBJECT, name, 0, 0});
  }

  uint32_t IntType() { return PoolWords({D3DXPT_INT, D3DXPC_SCALAR, 0, 0, 0, 1, 1}); }

  // ---- the structure ------------------------------------------------------------------

  void Put(uint32_t word) { structure_.push_back(word); }
  void Put(const std::vector<uint32_t>& words) {
    structure_.insert(structure_.end(), words.begin(), words.end());
  }

  // A state as the loader reads it: operation, index, type and value offsets.
  static std::vector<uint32_t> State(uint32_t operation, uint32_t type, uint32_t value) {
    return {operation, 0, type, value};
  }

  void WriteParameter(size_t index) {
    const EffectParameter& p = d_.parameters[index];
    const uint32_t name = PoolName(p.name);
    uint32_t type = 0;
    uint32_t value = 0;
    if (IsNumeric(p.type)) {
      const NumericShape s = ShapeOf(p.type);
      // Vectors store their columns first, every other numeric class its rows first.
      const uint32_t first = s.parameterClass == D3DXPC_VECTOR ? s.columns : s.rows;
      const uint32_t second = s.parameterClass == D3DXPC_VECTOR ? s.rows : s.columns;
      type = PoolWords({D3DXPT_FLOAT, static_cast<uint32_t>(s.parameterClass), name, 0, 0, first, second});
      // Start values are padded with zeros to the full size, so a Float4 given (1, 2) stores 1, 2,
      // 0, 0, copied bit for bit.
      std::vector<float> start = p.initial;
      start.resize(s.rows * s.columns, 0.0f);
      std::vector<uint32_t> words(start.size());
      std::memcpy(words.data(), start.data(), words.size() * 4);
      value = PoolWords(words);
    } else if (p.type == EffectParameterType::Texture) {
      type = ObjectType(D3DXPT_TEXTURE, name);
      value = PoolWords({nextObject_++});
    } else {
      type = ObjectType(D3DXPT_SAMPLER2D, name);
      // The count covers the sampler states plus the texture state that precedes them.
      std::vector<uint32_t> states = {static_cast<uint32_t>(p.samplerStates.size() + 1)};
      // The texture comes first: it is read by name, as a resource of this parameter.
      const uint32_t textureObject = nextObject_++;
      const std::vector<uint32_t> textureState =
          State(kTextureState, ObjectType(D3DXPT_TEXTURE, 0), PoolWords({textureObject}));
      states.insert(states.end(), textureState.begin(), textureState.end());
      // The head names no technique, this parameter's index, no element, state 0 (the texture
      // state placed first) and usage 1. The data is the texture's name with its terminator.
      AddResource({kNone, static_cast<uint32_t>(index), kNone, 0, 1}, p.texture.c_str(),
                  p.texture.size() + 1);
      for (const auto& [state, setting] : p.samplerStates) {
        const std::vector<uint32_t> s = State(SamplerStateRows().at(state), IntType(), PoolWords({setting}));
        states.insert(states.end(), s.begin(), s.end());
      }
      value = PoolWords(states);
    }
    Put({type, value, 0, 0});  // no flags, no annotations
  }

  void WriteTechnique(size_t t) {
    const Technique& technique = techniques_[t];
    Put({PoolName(technique.name), 0, static_cast<uint32_t>(technique.passes.size())});
    for (size_t p = 0; p < technique.passes.size(); ++p) {
      const EffectPass& pass = *technique.passes[p];
      std::vector<uint32_t> states;
      // An unknown render state aborts the whole write.
      for (const auto& [state, setting] : pass.renderStates) {
        auto row = RenderStateRows().find(state);
        if (row == RenderStateRows().end())
          Fail("pass \"" + pass.name + "\" sets a render state the writer does not know");
        const std::vector<uint32_t> s = State(row->second, IntType(), PoolWords({setting}));
        states.insert(states.end(), s.begin(), s.end());
      }
      // Shader states follow the render states, so their indices are count and count + 1. With two
      // render states, the vertex shader is state 2, the pixel shader is state 3, and the pass
      // holds 4 states whether or not it has shaders.
      const uint32_t count = static_cast<uint32_t>(pass.renderStates.size());
      WriteShaderState(states, kVertexShaderState, D3DXPT_VERTEXSHADER, pass.vertexShader,
                       {static_cast<uint32_t>(t), static_cast<uint32_t>(p), kNone, count, 0});
      WriteShaderState(states, kPixelShaderState, D3DXPT_PIXELSHADER, pass.pixelShader,
                       {static_cast<uint32_t>(t), static_cast<uint32_t>(p), kNone, count + 1, 0});
      Put({PoolName(pass.name), 0, count + 2});
      Put(states);
    }
  }

  // A pass without a shader of this kind sets it to null, so none is left over from a
  // draw before.
  void WriteShaderState(std::vector<uint32_t>& states, uint32_t operation, D3DXPARAMETER_TYPE type,
                        const EffectShader& shader, std::vector<uint32_t> resourceHead) {
    std::vector<uint32_t> s;
    // With no assembly, the state holds 0, and no object number or resource is spent.
    if (shader.assembly.empty()) {
      s = State(operation, IntType(), PoolWords({0}));
    } else {
      // The constant table names each bound parameter at its register.
      const std::vector<uint32_t> code = AssembleWithConstantTable(shader.assembly, TableEntries(shader));
      const uint32_t object = nextObject_++;
      s = State(operation, ObjectType(type, 0), PoolWords({object}));
      AddResource(resourceHead, code.data(), code.size() * 4);
    }
    states.insert(states.end(), s.begin(), s.end());
  }

  std::vector<ConstantTableEntry> TableEntries(const EffectShader& shader) const {
    std::vector<ConstantTableEntry> entries;
    for (const ShaderConstant& c : shader.constants) {
      const EffectParameter* p = Find(c.parameter);
      if (!p) Fail("register " + c.reg + " is bound to unknown parameter \"" + c.parameter + "\"");
      const bool sampler = p->type == EffectParameterType::Sampler;
      const char kind = sampler ? 's' : 'c';
      const unsigned limit = sampler ? 16 : 256;
      char* end = nullptr;
      // A register must be the kind's letter followed only by decimal digits. "c12" gives 12, and
      // "s3" gives 3 for a sampler; "c", "c1x", a sampler in "c0", and "c300" all fail.
      const unsigned long index =
          c.reg.size() > 1 && c.reg[0] == kind ? std::strtoul(c.reg.c_str() + 1, &end, 10) : limit;
      if (index >= limit || !end || *end)
        Fail("register \"" + c.reg + "\" cannot hold parameter \"" + c.parameter + "\"");
      // A texture cannot be bound itself; a sampler reading it is bound instead.
      if (p->type == EffectParameterType::Texture)
        Fail("texture \"" + c.parameter + "\" is read through a sampler, not a register");

      ConstantTableEntry e;
      e.name = p->name;
      e.index = static_cast<UINT>(index);
      if (sampler) {
        e.set = D3DXRS_SAMPLER;
        e.parameterClass = D3DXPC_OBJECT;
        e.type = D3DXPT_SAMPLER2D;
        e.columns = 1;
      } else {
        const NumericShape s = ShapeOf(p->type);
        // A matrix is uploaded by columns, so that m4x4 gives position x matrix.
        e.parameterClass = s.parameterClass == D3DXPC_MATRIX_ROWS ? D3DXPC_MATRIX_COLUMNS : s.parameterClass;
        e.rows = s.rows;
        e.columns = s.columns;
        // A 4x4 matrix counts 4, one per column; every other numeric type counts 1.
        e.count = s.parameterClass == D3DXPC_MATRIX_ROWS ? s.columns : 1;
      }
      entries.push_back(e);
    }
    return entries;
  }

  // A resource: its head (technique or none, pass or parameter, element, state, usage),
  // then its data with the size first.
  void AddResource(std::vector<uint32_t> head, const void* data, size_t size) {
    // The size follows the five head words, then the data is padded to whole words: 10 bytes take
    // 3 words, and the last two bytes are zero.
    std::vector<uint32_t> words((size + 3) / 4, 0);
    std::memcpy(words.data(), data, size);
    head.push_back(static_cast<uint32_t>(size));
    head.insert(head.end(), words.begin(), words.end());
    resources_.push_back(std::move(head));
  }

  const EffectDescription& d_;
  std::vector<Technique> techniques_;
  std::vector<uint32_t> pool_;
  std::vector<uint32_t> structure_;
  std::vector<std::vector<uint32_t>> resources_;
  uint32_t nextObject_ = 1;  // object 0 is left unused, as the loader allows its reuse
};

}  // namespace

// Each call uses a fresh EffectBinary, so nothing carries over between effects; it throws
// EffectWriterError on an invalid description.
std::vector<uint8_t> WriteEffect(const EffectDescription& description) {
  return EffectBinary(description).Write();
}
