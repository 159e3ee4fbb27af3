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

}  // namespace
