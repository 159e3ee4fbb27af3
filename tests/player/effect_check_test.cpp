#include "player/resources/effect_check.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "player/render/effect_factory.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/effect_library.h"
#include "support/gfx/effect_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t WordAt(const Bytes& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, &bytes[at], 4);
  return value;
}
void SetWord(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

// The byte offset of the last whole word equal to `value`, or of the first when `first`.
size_t FindWord(const Bytes& bytes, uint32_t value, bool first) {
  size_t found = 0;
  for (size_t at = 8; at + 4 <= bytes.size(); at += 4) {
    if (WordAt(bytes, at) != value) continue;
    found = at;
    if (first) break;
  }
  return found;
}

TEST(EffectCheckTest, EveryWrittenEffectPasses) {
  for (const LibraryEffect& effect : EffectLibrary()) {
    SCOPED_TRACE(effect.name);
    const Bytes bytes = LibraryEffectBytes(effect.name);
    EXPECT_TRUE(IsReadableEffect(bytes.data(), bytes.size()));
  }
}

// A register names its type in its token; a shader of one kind naming a register only the
// other kind has (or an output past the three raster outputs) passed the platform's reading
// and failed only when the device turned the shader into its own code.
TEST(EffectCheckTest, RegistersOfAnotherKindOfShaderAreRefused) {
  EffectDescription d;
  d.parameters = {{"WorldViewProj", EffectParameterType::Float4x4, {}, {}, {}},
                  {"Color", EffectParameterType::Float4, {1, 0.5f, 0.25f, 1}, {}, {}}};
  d.passes = {{"Draw",
               "P0",
               {},
               {"vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oFog, v0.x\n", {{"c0", "WorldViewProj"}}},
               {"ps_2_0\nmov oC0, c0\n", {{"c0", "Color"}}}}};
  const Bytes good = WriteEffect(d);
  ASSERT_TRUE(IsReadableEffect(good.data(), good.size()));
  // Destinations: oPos (type 4, index 0, whole mask), oFog (type 4, index 1), oC0 (type 8).
  const size_t position = FindWord(good, 0xC00F0000, true);
  size_t fog = 0;
  for (size_t at = 8; at + 4 <= good.size() && !fog; at += 4)
    if ((WordAt(good, at) & 0xF0001FFF) == 0xC0000001) fog = at;
  const size_t colour = FindWord(good, 0x800F0800, true);
  ASSERT_GT(position, 0u);
  ASSERT_GT(fog, 0u);
  ASSERT_GT(colour, 0u);

  const struct {
    const char* name;
    size_t at;
    uint32_t token;
  } cases[] = {
      {"a pixel shader writing the position", colour, 0xC00F0000},
      {"a pixel shader writing a texture coordinate output", colour, 0xE00F0000},
      {"a vertex shader writing a colour output", position, 0x800F0800},
      {"a raster output past the three", fog, (WordAt(good, fog) & ~0x7FFu) | 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    SetWord(bytes, c.at, c.token);
    EXPECT_FALSE(IsReadableEffect(bytes.data(), bytes.size()));
  }
}

class EffectCheckDeviceTest : public DeviceFixture {};

// Each change breaks one field of a written effect; the platform never sees the result.
TEST_F(EffectCheckDeviceTest, OneBrokenFieldRefusesTheEffect) {
  const Bytes good = LibraryEffectBytes(EffectLibrary().front().name);
  const size_t head = 8 + WordAt(good, 4);  // parameter, technique, unused and object counts
  const size_t parameter = head + 16;       // type, value, flags, annotations
  const size_t typedefAt = 8 + WordAt(good, parameter);
  const size_t nameAt = 8 + WordAt(good, typedefAt + 8);
  const size_t end = FindWord(good, 0x0000FFFF, false);
  const size_t version = FindWord(good, 0xFFFF0200, true);
  const size_t table = FindWord(good, 0x42415443, true);  // "CTAB"
  ASSERT_GT(end, 0u);
  ASSERT_GT(version, 0u);
  ASSERT_GT(table, 0u);

  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
  };
  const Case cases[] = {
      {"signature", [](Bytes& b) { SetWord(b, 0, 0xFEFF0902); }},
      {"structure past the end", [](Bytes& b) { SetWord(b, 4, static_cast<uint32_t>(b.size())); }},
      {"parameter count", [&](Bytes& b) { SetWord(b, head, 0x7FFFFFFF); }},
      {"technique count", [&](Bytes& b) { SetWord(b, head + 4, 0x01000000); }},
      {"object count", [&](Bytes& b) { SetWord(b, head + 12, 0); }},
      {"type offset", [&](Bytes& b) { SetWord(b, parameter, static_cast<uint32_t>(b.size())); }},
      {"value offset", [&](Bytes& b) { SetWord(b, parameter + 4, 0xFFFFFFF0); }},
      {"annotation count", [&](Bytes& b) { SetWord(b, parameter + 12, 1000000); }},
      {"name without its zero", [&](Bytes& b) { b[nameAt + 4 + WordAt(b, nameAt) - 1] = 'x'; }},
      {"name size", [&](Bytes& b) { SetWord(b, nameAt, 0x7FFFFFFF); }},
      {"shader version", [&](Bytes& b) { SetWord(b, version, 0x12340200); }},
      {"shader end", [&](Bytes& b) { SetWord(b, end, 0); }},
      {"constant count", [&](Bytes& b) { SetWord(b, table + 16, 0x10000); }},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.change(bytes);
    EXPECT_FALSE(IsReadableEffect(bytes.data(), bytes.size()));
    ComRef<ID3DXEffect> effect;
    EXPECT_EQ(CreateEffectFromBytes(bytes.data(), static_cast<UINT>(bytes.size()), effect.Receive()),
              D3DXERR_INVALIDDATA);
    EXPECT_FALSE(effect);
  }
  ComRef<ID3DXEffect> effect;
  EXPECT_EQ(CreateEffectFromBytes(good.data(), static_cast<UINT>(good.size()), effect.Receive()), D3D_OK);
  EXPECT_TRUE(effect);
}

// Numbers of each class, each tied to a pixel shader constant, so that the platform ties
// the parameters to their constants when it reads the effect; no vertex shader, so that
// the pass's vertex shader state holds a null integer.
EffectDescription NumbersEffect() {
  EffectDescription d;
  d.parameters = {
      {"Color", EffectParameterType::Float4, {1, 0.5f, 0.25f, 1}, {}, {}},
      {"Transform", EffectParameterType::Float4x4, {}, {}, {}},
      {"Strength", EffectParameterType::Float, {0.5f}, {}, {}},
  };
  const char* shader = "ps_2_0\ndcl t0\nm4x4 r1, t0, c2\nmul r0, c0, c1.x\nadd r0, r0, r1\nmov oC0, r0\n";
  d.passes = {{"Draw", "P0", {}, {}, {shader, {{"c0", "Color"}, {"c1", "Strength"}, {"c2", "Transform"}}}}};
  return d;
}

// Each case gives one parameter (or the null vertex shader's state) a shape its type cannot
// have. Typedef words: type, class, name, semantic, elements, then a vector's columns and
// rows, another number's rows and columns, or a structure's member count. State words:
// operation, index, typedef, value.
TEST_F(EffectCheckDeviceTest, ParametersShapedAgainstTheirTypeAreRefused) {
  const Bytes good = WriteEffect(NumbersEffect());
  const size_t head = 8 + WordAt(good, 4);
  const auto typedefOf = [&](size_t parameter) { return 8 + WordAt(good, head + 16 + 16 * parameter); };
  const size_t color = typedefOf(0), transform = typedefOf(1), strength = typedefOf(2);
  // The technique (name, annotations, passes), the pass (the same), then its first state:
  // operation, index, typedef, value.
  const size_t nullShaderState = head + 16 + 3 * 16 + 12 + 12;
  ASSERT_EQ(WordAt(good, nullShaderState), 146u);
  const size_t nullShader = 8 + WordAt(good, nullShaderState + 8);

  struct Case {
    const char* name;
    size_t at;                                       // a typedef or a state
    std::vector<std::pair<size_t, uint32_t>> words;  // word index, new value
  };
  const Case cases[] = {
      {"a vector of 0x20000004 columns and no rows", color, {{5, 0x20000004}, {6, 0}}},
      {"a vector without columns", color, {{5, 0}}},
      {"a vector without rows", color, {{6, 0}}},
      {"a vector of two rows", color, {{6, 2}}},
      {"a vector of five columns", color, {{5, 5}}},
      {"rows x columns that wrap to 0 in 32 bits", color, {{5, 4}, {6, 0x40000000}}},
      {"an array past the blob", color, {{4, 0x00100000}}},
      {"a vector of textures", color, {{0, D3DXPT_TEXTURE}}},
      {"a matrix without rows", transform, {{5, 0}}},
      {"a matrix without columns", transform, {{6, 0}}},
      {"a matrix of five columns", transform, {{6, 5}}},
      {"a scalar of two columns", strength, {{6, 2}}},
      {"a structure without members", strength, {{0, D3DXPT_VOID}, {1, D3DXPC_STRUCT}, {5, 0}}},
      {"a null shader of two floats", nullShader, {{0, D3DXPT_FLOAT}, {1, D3DXPC_VECTOR}, {5, 2}, {6, 1}}},
      {"a shader state holding a texture", nullShader, {{0, D3DXPT_TEXTURE}, {1, D3DXPC_OBJECT}}},
      {"a sampler state holding a number", nullShaderState, {{0, 178}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    for (const auto& [word, value] : c.words) SetWord(bytes, c.at + 4 * word, value);
    EXPECT_FALSE(IsReadableEffect(bytes.data(), bytes.size()));
    ComRef<ID3DXEffect> effect;
    EXPECT_EQ(CreateEffectFromBytes(bytes.data(), static_cast<UINT>(bytes.size()), effect.Receive()),
              D3DXERR_INVALIDDATA);
  }
  ASSERT_TRUE(IsReadableEffect(good.data(), good.size()));
  ComRef<ID3DXEffect> effect;
  ASSERT_EQ(CreateEffectFromBytes(good.data(), static_cast<UINT>(good.size()), effect.Receive()), D3D_OK);
  float color4[4] = {};
  ASSERT_EQ(effect->GetFloatArray("Color", color4, 4), D3D_OK);
  EXPECT_EQ(color4[1], 0.5f);
}

}  // namespace
