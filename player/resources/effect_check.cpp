#include "player/resources/effect_check.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kEffectSignature = 0xFEFF0901;
constexpr uint32_t kNone = 0xFFFFFFFF;
// The platform's table of state operations, and the rows that set an object: a shader, a
// texture or a sampler.
constexpr uint32_t kStateOperations = 179;
constexpr uint32_t kVertexShaderState = 146, kPixelShaderState = 147, kTextureState = 164;
constexpr uint32_t kSamplerState = 178;
// Nesting and size limits far beyond any real effect, so that the walk itself stays cheap.
constexpr int kMaxDepth = 16;
constexpr uint32_t kMaxNodes = 1u << 16;

constexpr uint32_t kShaderEnd = 0x0000FFFF;
constexpr uint32_t kDefine = 0x51;
constexpr uint32_t kConstantTableTag = 0x42415443;  // "CTAB"

bool IsSampler(uint32_t type) { return type >= D3DXPT_SAMPLER && type <= D3DXPT_SAMPLERCUBE; }
bool IsShader(uint32_t type) { return type == D3DXPT_VERTEXSHADER || type == D3DXPT_PIXELSHADER; }
bool IsTexture(uint32_t type) { return type >= D3DXPT_TEXTURE && type <= D3DXPT_TEXTURECUBE; }

// The shapes numbers take: a scalar is one number, a vector one row of up to four, a matrix
// up to four by four; vectors store their columns first. The platform divides by rows x
// columns when it ties a parameter to a shader constant, and copies whole rows and columns
// from the caller's vector or matrix when one is set, so neither may be 0 or past 4.
bool IsNumberShape(uint32_t type, uint32_t typeClass, uint32_t first, uint32_t second) {
  if (type != D3DXPT_BOOL && type != D3DXPT_INT && type != D3DXPT_FLOAT) return false;
  const uint32_t rows = typeClass == D3DXPC_VECTOR ? second : first;
  const uint32_t columns = typeClass == D3DXPC_VECTOR ? first : second;
  switch (typeClass) {
    case D3DXPC_SCALAR:
      return rows == 1 && columns == 1;
    case D3DXPC_VECTOR:
      return rows == 1 && columns >= 1 && columns <= 4;
    default:
      return rows >= 1 && rows <= 4 && columns >= 1 && columns <= 4;
  }
}

// Bytes at an offset the caller has checked.
uint32_t Word(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, 4);
  return value;
}
uint32_t Half(const uint8_t* at) { return at[0] | (at[1] << 8); }

bool HasZero(const uint8_t* bytes, uint64_t from, uint64_t to) {
  return std::memchr(bytes + from, 0, static_cast<size_t>(to - from)) != nullptr;
}

// ---- shaders -----------------------------------------------------------------------------

// The token stream of one shader and its constant table, as the platform walks them.
class ShaderCheck {
 public:
  ShaderCheck(const uint8_t* bytes, uint32_t size) : bytes_(bytes), words_(size / 4) {}

  bool Run() {
    if (words_ == 0 || (At(0) & 0xFFFE0000u) != 0xFFFE0000u) return false;
    return TokensEndInside() && InstructionsEndInside() && ConstantTableFits();
  }

 private:
  uint32_t At(uint64_t i) const { return Word(bytes_ + i * 4); }
  static bool IsComment(uint32_t token) { return (token & 0xFFFF) == 0xFFFE; }
  static uint32_t CommentWords(uint32_t token) { return (token >> 16) & 0x7FFF; }

  // The library's walk: token by token, comments skipped by their size.
  bool TokensEndInside() const {
    for (uint64_t i = 1; i < words_; ++i) {
      const uint32_t token = At(i);
      if (token == kShaderEnd) return true;
      if (IsComment(token)) i += CommentWords(token);
    }
    return false;
  }

  // The device's walk: instruction by instruction. From version 2 on each instruction
  // holds its length; before, its parameters are the tokens with the top bit set, after a
  // definition's four raw values. Every register an instruction names is of its kind.
  bool InstructionsEndInside() const {
    const uint32_t major = (At(0) >> 8) & 0xFF;
    uint64_t i = 1;
    while (i < words_) {
      const uint32_t token = At(i);
      if (token == kShaderEnd) return true;
      if (IsComment(token)) {
        i += 1 + CommentWords(token);
        continue;
      }
      const uint32_t opcode = token & 0xFFFF;
      uint64_t end = ++i;
      if (major >= 2) {
        end += (token >> 24) & 0xF;
      } else {
        if (opcode == kDefine) end += 5;
        while (end < words_ && (At(end) & 0x80000000u)) ++end;
      }
      if (!RegistersOfItsKind(opcode, i, std::min(end, words_))) return false;
      i = end;
    }
    return false;
  }

  // The register types (the token's bits 28-30, with bits 11-12 above them) each kind of
  // shader has. The device takes any type and names some registers from fixed tables by
  // their index: a pixel shader naming a vertex shader's position output, or an output
  // past oPos, oFog and oPts, would read past such a table.
  static constexpr uint32_t kVertexRegisters = 0xCC4FF;  // r v c a o oD oT i s b aL l p
  static constexpr uint32_t kPixelRegisters = 0xEC78F;   // r v c t i oC oDepth s b aL misc l p
  static constexpr uint32_t kRasterOutput = 4, kRasterOutputs = 3;

  bool RegistersOfItsKind(uint32_t opcode, uint64_t from, uint64_t to) const {
    // A declaration's first token says what it declares; a definition's values follow its
    // one register.
    constexpr uint32_t kDeclare = 0x1F, kDefineInteger = 0x30, kDefineBoolean = 0x2F;
    if (opcode == kDeclare) ++from;
    if (opcode == kDefine || opcode == kDefineInteger || opcode == kDefineBoolean)
      to = std::min(to, from + 1);
    const uint32_t kinds = (At(0) & 0xFFFF0000u) == 0xFFFF0000u ? kPixelRegisters : kVertexRegisters;
    for (uint64_t i = from; i < to; ++i) {
      const uint32_t token = At(i);
      const uint32_t type = ((token >> 28) & 7) | ((token >> 8) & 0x18);
      if (!(kinds >> type & 1)) return false;
      if (type == kRasterOutput && (token & 0x7FF) >= kRasterOutputs) return false;
    }
    return true;
  }

  // The first "CTAB" comment, as the library finds it: header, constants, their types and
  // names all inside the comment.
  bool ConstantTableFits() {
    for (uint64_t i = 1; i < words_ && At(i) != kShaderEnd; ++i) {
      const uint32_t token = At(i);
      if (!IsComment(token)) continue;
      const uint32_t words = CommentWords(token);
      if (i + 1 < words_ && At(i + 1) == kConstantTableTag) {
        // The library takes the comment's size less its tag word: an empty one would wrap.
        if (words < 1 || i + 1 + words > words_) return false;
        table_ = bytes_ + (i + 2) * 4;
        tableSize_ = (words - 1) * 4ull;
        return TableFits();
      }
      i += words;
    }
    return true;  // none: the library reports it, reading nothing
  }

  bool StringAt(uint32_t offset) const { return offset < tableSize_ && HasZero(table_, offset, tableSize_); }

  bool TableFits() {
    constexpr uint32_t kHeader = 28, kConstant = 20;
    if (tableSize_ < kHeader || Word(table_) != kHeader) return false;
    const uint32_t creator = Word(table_ + 4), count = Word(table_ + 12), constants = Word(table_ + 16);
    const uint32_t target = Word(table_ + 24);
    if ((creator && !StringAt(creator)) || (target && !StringAt(target))) return false;
    if (constants + static_cast<uint64_t>(count) * kConstant > tableSize_) return false;
    for (uint32_t c = 0; c < count; ++c) {
      const uint8_t* constant = table_ + constants + c * kConstant;
      const uint32_t defaults = Word(constant + 16);
      uint64_t defaultEnd = defaults;
      if (!StringAt(Word(constant)) ||
          !TypeFits(Word(constant + 12), false, defaults ? &defaultEnd : nullptr, 0))
        return false;
      if (defaults && defaultEnd > tableSize_) return false;
    }
    return true;
  }

  // One type record, its elements and members, and the default values they take.
  bool TypeFits(uint32_t offset, bool element, uint64_t* defaultEnd, int depth) {
    constexpr uint32_t kType = 16, kMember = 8;
    if (depth > kMaxDepth || ++nodes_ > kMaxNodes || offset + static_cast<uint64_t>(kType) > tableSize_)
      return false;
    const uint8_t* type = table_ + offset;
    const uint32_t typeClass = Half(type), rows = Half(type + 4), columns = Half(type + 6);
    const uint32_t elements = Half(type + 8), members = Half(type + 10), memberInfo = Word(type + 12);
    if (elements > 1 && !element) {
      for (uint32_t e = 0; e < elements; ++e)
        if (!TypeFits(offset, true, defaultEnd, depth + 1)) return false;
      return true;
    }
    if (typeClass == D3DXPC_STRUCT && members) {
      if (memberInfo + static_cast<uint64_t>(members) * kMember > tableSize_) return false;
      for (uint32_t m = 0; m < members; ++m) {
        const uint8_t* member = table_ + memberInfo + m * kMember;
        if (!StringAt(Word(member)) || !TypeFits(Word(member + 4), false, defaultEnd, depth + 1))
          return false;
      }
      return true;
    }
    if (defaultEnd) *defaultEnd += 4ull * rows * columns;
    return true;
  }

  const uint8_t* bytes_;
  uint64_t words_;
  const uint8_t* table_ = nullptr;
  uint64_t tableSize_ = 0;
  uint32_t nodes_ = 0;
};

// ---- the effect ---------------------------------------------------------------------------

struct State;

// A parameter as the walk keeps it: what later parts of the binary refer to.
struct Param {
  uint32_t type = 0;
  uint32_t typeClass = 0;
  uint32_t elementCount = 0;
  uint32_t memberCount = 0;
  uint64_t bytes = 0;
  uint32_t objectId = 0;
  std::vector<Param> members;
  std::vector<State> states;  // of a sampler
};

struct State {
  uint32_t operation = 0;
  Param param;
};

struct Pass {
  std::vector<State> states;
};

// What the parameters that refer to an object make of its data.
struct ObjectUse {
  uint32_t lastType = kNone;
  bool shader = false;
  bool string = false;
};

class EffectCheck {
 public:
  EffectCheck(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Run(uint32_t start) {
    uint64_t at = start;
    uint32_t parameterCount = 0, techniqueCount = 0, unknown = 0, objectCount = 0;
    if (!Next(at, parameterCount) || !Next(at, techniqueCount) || !Next(at, unknown) ||
        !Next(at, objectCount))
      return false;
    if (objectCount > size_ / 4 || !CountFits(parameterCount, 16) || !CountFits(techniqueCount, 12))
      return false;
    objects_.assign(objectCount, ObjectUse());

    parameters_.resize(parameterCount);
    for (Param& parameter : parameters_)
      if (!ReadParameter(at, parameter)) return false;
    techniques_.resize(techniqueCount);
    for (std::vector<Pass>& technique : techniques_)
      if (!ReadTechnique(at, technique)) return false;

    uint32_t stringCount = 0, resourceCount = 0;
    if (!Next(at, stringCount) || !Next(at, resourceCount) || !CountFits(stringCount, 8) ||
        !CountFits(resourceCount, 24))
      return false;
    for (uint32_t i = 0; i < stringCount; ++i) {
      uint32_t id = 0;
      if (!Next(at, id) || !CopyObject(at, id, true)) return false;
    }
    for (uint32_t i = 0; i < resourceCount; ++i)
      if (!ReadResource(at)) return false;
    return true;
  }

 private:
  bool Next(uint64_t& at, uint32_t& value) const {
    if (at + 4 > size_) return false;
    value = Word(data_ + at);
    at += 4;
    return true;
  }

  // A count whose elements, each at least `minBytes` long, could all lie in the blob.
  bool CountFits(uint32_t count, uint32_t minBytes) const { return count <= size_ / minBytes; }

  // A name: its size, then that many bytes holding a zero. An empty name reads nothing,
  // which the platform allows only where it never looks the name up.
  bool NameFits(uint32_t offset, bool required) const {
    uint32_t length = 0;
    uint64_t at = offset;
    if (!Next(at, length)) return false;
    if (length == 0) return !required;
    return at + length <= size_ && HasZero(data_, at, at + length);
  }

  bool ReadTypedef(uint64_t& at, Param& param, const Param* parent, bool named, int depth) {
    if (depth > kMaxDepth || ++nodes_ > kMaxNodes) return false;
    if (!parent) {
      uint32_t name = 0, semantic = 0, first = 0, second = 0;
      if (!Next(at, param.type) || !Next(at, param.typeClass) || !Next(at, name) || !Next(at, semantic) ||
          !Next(at, param.elementCount) || !NameFits(name, named) || !NameFits(semantic, false))
        return false;
      switch (param.typeClass) {
        case D3DXPC_SCALAR:
        case D3DXPC_VECTOR:
        case D3DXPC_MATRIX_ROWS:
        case D3DXPC_MATRIX_COLUMNS:
          if (!Next(at, first) || !Next(at, second) ||
              !IsNumberShape(param.type, param.typeClass, first, second))
            return false;
          param.bytes = 4ull * first * second;
          break;
        case D3DXPC_STRUCT:
          // A structure without members would have no size, and no rows or columns either.
          if (param.type != D3DXPT_VOID || !Next(at, param.memberCount) || param.memberCount == 0 ||
              !CountFits(param.memberCount, 4))
            return false;
          break;
        case D3DXPC_OBJECT:
          if (IsSampler(param.type)) {
            param.bytes = 0;
          } else if (param.type == D3DXPT_STRING || IsShader(param.type) || IsTexture(param.type)) {
            param.bytes = sizeof(void*);
          } else {
            return false;
          }
          break;
        default:
          return false;
      }
    } else {
      param.type = parent->type;
      param.typeClass = parent->typeClass;
      param.memberCount = parent->memberCount;
      param.bytes = parent->bytes;
    }
    if (param.elementCount) {
      if (!CountFits(param.elementCount, 4)) return false;
      // Every element reads the same member types again.
      const uint64_t start = at;
      param.members.resize(param.elementCount);
      uint64_t bytes = 0;
      for (Param& element : param.members) {
        at = start;
        if (!ReadTypedef(at, element, &param, named, depth + 1)) return false;
        bytes += element.bytes;
      }
      param.bytes = bytes;
    } else if (param.memberCount) {
      param.members.resize(param.memberCount);
      for (Param& member : param.members) {
        if (!ReadTypedef(at, member, nullptr, named, depth + 1)) return false;
        param.bytes += member.bytes;
      }
    }
    return param.bytes <= size_;
  }

  bool ReadValue(uint64_t& at, Param& param, int depth) {
    if (depth > kMaxDepth) return false;
    if (param.elementCount || param.typeClass == D3DXPC_STRUCT) {
      for (Param& member : param.members)
        if (!ReadValue(at, member, depth + 1)) return false;
      return true;
    }
    if (param.typeClass != D3DXPC_OBJECT) return true;
    if (IsSampler(param.type)) {
      uint32_t count = 0;
      if (!Next(at, count) || !CountFits(count, 16)) return false;
      param.states.resize(count);
      for (State& state : param.states)
        if (!ReadState(at, state)) return false;
      return true;
    }
    if (!Next(at, param.objectId) || param.objectId >= objects_.size()) return false;
    ObjectUse& use = objects_[param.objectId];
    use.lastType = param.type;
    use.shader = use.shader || IsShader(param.type);
    use.string = use.string || param.type == D3DXPT_STRING;
    return true;
  }

  // The value at `offset`: numbers and structures are copied whole, objects read their ids.
  bool ReadInitialValue(uint32_t offset, Param& param) {
    if (param.bytes && param.typeClass != D3DXPC_OBJECT && offset + param.bytes > size_) return false;
    uint64_t at = offset;
    return ReadValue(at, param, 0);
  }

  bool ReadTyped(uint64_t& at, Param& param, bool named) {
    uint32_t type = 0, value = 0;
    if (!Next(at, type)) return false;
    uint64_t typeAt = type;
    return ReadTypedef(typeAt, param, nullptr, named, 0) && Next(at, value) && ReadInitialValue(value, param);
  }

  bool ReadAnnotations(uint64_t& at, uint32_t count, bool named) {
    if (!CountFits(count, 8)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      Param annotation;
      if (!ReadTyped(at, annotation, named)) return false;
    }
    return true;
  }

  bool ReadState(uint64_t& at, State& state) {
    uint32_t index = 0;
    if (!Next(at, state.operation) || state.operation >= kStateOperations || !Next(at, index)) return false;
    const uint64_t valueAt = at + 4;
    if (!ReadTyped(at, state.param, false)) return false;
    return StateHoldsItsObject(state, Word(data_ + valueAt));
  }

  // A state that sets an object takes it as a pointer from its value: it must hold an object
  // of its kind, or, for a shader or a texture, an integer 0 (none), whatever the size of a
  // pointer.
  bool StateHoldsItsObject(const State& state, uint32_t valueAt) const {
    const Param& param = state.param;
    bool ofItsKind = false;
    switch (state.operation) {
      case kVertexShaderState:
        ofItsKind = param.type == D3DXPT_VERTEXSHADER;
        break;
      case kPixelShaderState:
        ofItsKind = param.type == D3DXPT_PIXELSHADER;
        break;
      case kTextureState:
        ofItsKind = IsTexture(param.type);
        break;
      case kSamplerState:
        return param.typeClass == D3DXPC_OBJECT && IsSampler(param.type);
      default:
        return true;
    }
    if (param.typeClass == D3DXPC_OBJECT) return ofItsKind;
    if (param.type != D3DXPT_INT) return false;
    for (uint64_t at = valueAt; at < valueAt + param.bytes; at += 4)
      if (Word(data_ + at) != 0) return false;
    return true;
  }

  bool ReadParameter(uint64_t& at, Param& parameter) {
    uint32_t type = 0, value = 0, flags = 0, annotations = 0;
    if (!Next(at, type) || !Next(at, value) || !Next(at, flags) || !Next(at, annotations)) return false;
    uint64_t typeAt = type;
    return ReadTypedef(typeAt, parameter, nullptr, true, 0) && ReadInitialValue(value, parameter) &&
           ReadAnnotations(at, annotations, true);
  }

  bool ReadTechnique(uint64_t& at, std::vector<Pass>& passes) {
    uint32_t name = 0, annotations = 0, passCount = 0;
    if (!Next(at, name) || !NameFits(name, true) || !Next(at, annotations) || !Next(at, passCount) ||
        !ReadAnnotations(at, annotations, false) || !CountFits(passCount, 12))
      return false;
    passes.resize(passCount);
    for (Pass& pass : passes) {
      uint32_t stateCount = 0;
      if (!Next(at, name) || !NameFits(name, true) || !Next(at, annotations) || !Next(at, stateCount) ||
          !ReadAnnotations(at, annotations, false) || !CountFits(stateCount, 16))
        return false;
      pass.states.resize(stateCount);
      for (State& state : pass.states)
        if (!ReadState(at, state)) return false;
    }
    return true;
  }

  // An object's data: its size, then its bytes, padded to whole words. Data that makes a
  // shader or a string must be one.
  bool CopyObject(uint64_t& at, uint32_t id, bool makes) {
    uint32_t length = 0;
    if (id >= objects_.size() || !Next(at, length) || at + length > size_) return false;
    const uint64_t start = at;
    at += (static_cast<uint64_t>(length) + 3) & ~3ull;
    copiedAt_ = start;
    copiedSize_ = length;
    if (length == 0) return true;
    const ObjectUse& use = objects_[id];
    // Making an object asks which parameter it belongs to.
    if (makes && use.lastType == kNone) return false;
    if (use.shader && !ShaderCheck(data_ + start, length).Run()) return false;
    if (use.string && !HasZero(data_, start, start + length)) return false;
    return true;
  }

  bool ReadResource(uint64_t& at) {
    uint32_t technique = 0, index = 0, element = 0, stateIndex = 0, usage = 0;
    if (!Next(at, technique) || !Next(at, index) || !Next(at, element) || !Next(at, stateIndex) ||
        !Next(at, usage))
      return false;
    const State* state = nullptr;
    if (technique == kNone) {
      if (index >= parameters_.size()) return false;
      const Param* parameter = &parameters_[index];
      if (element != kNone && parameter->elementCount) {
        if (element >= parameter->elementCount) return false;
        parameter = &parameter->members[element];
      }
      if (parameter->elementCount || parameter->typeClass != D3DXPC_OBJECT || !IsSampler(parameter->type) ||
          stateIndex >= parameter->states.size())
        return false;
      state = &parameter->states[stateIndex];
    } else {
      if (technique >= techniques_.size() || index >= techniques_[technique].size()) return false;
      const Pass& pass = techniques_[technique][index];
      if (stateIndex >= pass.states.size()) return false;
      state = &pass.states[stateIndex];
    }
    const Param& param = state->param;
    if (param.objectId >= objects_.size()) return false;
    switch (usage) {
      case 0:  // a shader, or an expression of a number or string
        if (!IsShader(param.type) && param.type != D3DXPT_BOOL && param.type != D3DXPT_INT &&
            param.type != D3DXPT_FLOAT && param.type != D3DXPT_STRING)
          return false;
        return CopyObject(at, param.objectId, IsShader(param.type));
      case 1:  // a parameter named by a string
        return CopyObject(at, param.objectId, false) && copiedSize_ > 0 &&
               HasZero(data_, copiedAt_, copiedAt_ + copiedSize_);
      case 2: {  // an array selector: a sized name, then an expression
        if (!CopyObject(at, param.objectId, false) || copiedSize_ < 4) return false;
        const uint32_t nameSize = Word(data_ + copiedAt_);
        return nameSize > 4 && nameSize + 4ull <= copiedSize_ &&
               HasZero(data_, copiedAt_ + 4, copiedAt_ + nameSize);
      }
      default:
        return false;
    }
  }

  const uint8_t* data_;
  uint64_t size_;
  std::vector<ObjectUse> objects_;
  std::vector<Param> parameters_;
  std::vector<std::vector<Pass>> techniques_;
  uint32_t nodes_ = 0;
  uint64_t copiedAt_ = 0;
  uint32_t copiedSize_ = 0;
};

}  // namespace

bool IsReadableEffect(const void* bytes, size_t size) {
  const auto* data = static_cast<const uint8_t*>(bytes);
  if (!data || size < 8 || Word(data) != kEffectSignature) return false;
  // Every offset counts from the end of the signature and the structure's offset.
  return EffectCheck(data + 8, size - 8).Run(Word(data + 4));
}
