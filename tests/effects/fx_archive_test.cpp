/*
 * Checks how the fire and underwater effects, and the flame and underwater lights that embed them,
 * read their stored blocks at each version and then save them back. Each test writes a byte stream
 * with the fx_fixtures writers and reads it through a class-name reader inside ReadWhole, which
 * also checks that the reader stopped exactly at the block's end. The fields are then compared
 * with the values written, or with the class defaults where an older version stores none. Further
 * tests compare saved bytes with the input and feed every truncated prefix to the readers.
 */
#include <gtest/gtest.h>

#include "app/all_classes.h"
#include "effects/fire/fire_fx.h"
#include "effects/fire/underwater_fx.h"
#include "effects/shader_lights/fake_underwater.h"
#include "effects/shader_lights/flame_light.h"
#include "fx_fixtures.h"
#include "support/writing_stream.h"

namespace {

using namespace fx_fixtures;

// Calls RegisterAllClasses before each test, ahead of any of the ReadByClassName readers used
// below.
class FxArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

// Returns null when the stream holds some other class, and fails an expectation when the reader
// stops short of the block's end or runs past it.
std::unique_ptr<DS_FireFX> ReadFire(const std::vector<uint8_t>& bytes) {
  return ReadWhole<DS_FireFX>(bytes,
                              [](DS_IOF_Archive& a) { return IOF_Virtual_Reader::ReadByClassName(a); });
}

// The same for lights, read through the plain light's reader; Light may be DS_2D_Light itself,
// which accepts any light.
template <class Light>
std::unique_ptr<Light> ReadLight(const std::vector<uint8_t>& bytes) {
  return ReadWhole<Light>(bytes, [](DS_IOF_Archive& a) { return DS_2D_Light::ReadByClassName(a); });
}

// Corner i is expected[3i] to expected[3i + 2], so with FxValues' quad corner 1 must be (11, 220,
// 2); an empty initialiser expects every corner at the origin.
void ExpectQuad(const MediaQuad& quad, const float (&expected)[12]) {
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3& c = quad.corners[i].Value();
    EXPECT_EQ(c, D3DXVECTOR3(expected[3 * i], expected[3 * i + 1], expected[3 * i + 2])) << "corner " << i;
  }
}

// The base block's fields as stored by `FxValues`, at `version`.
void ExpectBaseFields(const DS_FX_Constructor& fx, int version, const FxValues& v = {}) {
  EXPECT_EQ(fx.speed.Value(), v.speed);
  EXPECT_EQ(fx.maskMode.Value(), v.maskMode);
  EXPECT_TRUE(IsEqualGUID(fx.maskKey.guid, kMaskGuid));
  EXPECT_EQ(fx.maskKey.name, v.maskName);
  EXPECT_EQ(fx.maskKey.flag, v.maskFlag);
  EXPECT_EQ(fx.effectLink.Value(), v.effect);
  // The scale is stored from version 2 on and otherwise stays 50; it scales at 0.02 per unit, so
  // 150 gives 3.0 and 50 gives 1.0.
  EXPECT_EQ(fx.scale.Value(), version >= 2 ? v.scale : 50u);
  EXPECT_FLOAT_EQ(fx.scale.ScaledValue(), version >= 2 ? 3.0f : 1.0f);
  // The quad and the reserved value arrive at version 3; below it both stay zero.
  if (version >= 3) {
    ExpectQuad(fx.quad, v.quad);
    EXPECT_EQ(fx.reserved.Value(), v.reserved);
  } else {
    ExpectQuad(fx.quad, {});
    EXPECT_EQ(fx.reserved.Value(), 0);
  }
  // The phase arrives at version 4 and counts hundredths of a turn (10 is a tenth of a turn in the
  // clock tests), so 25 scales to about 1.571.
  EXPECT_EQ(fx.phase.Value(), version >= 4 ? v.phase : 0u);
  EXPECT_FLOAT_EQ(fx.phase.ScaledValue(), version >= 4 ? 25 * 0.06283186f : 0.0f);
  EXPECT_EQ(fx.name, v.name);
  EXPECT_EQ(fx.depth.Value(), v.depth);
}

TEST_F(FxArchiveTest, TheBaseBlockReadsTheFieldsOfEachVersion) {
  // A version-1 fire stores no fields of its own, so only the base block's version varies here.
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    WriteFireBlock(w, 1, version);
    const auto fire = ReadFire(w.bytes());
    ASSERT_TRUE(fire);
    ExpectBaseFields(*fire, version);
    // Speed 70 at 0.02 per unit gives 1.4 for every base version.
    EXPECT_FLOAT_EQ(fire->speed.ScaledValue(), 70 * 0.02f) << "the fire's speed factor stays";
  }
}

TEST_F(FxArchiveTest, BelowVersionFourAStoredPhaseGoesBackToZero) {
  for (int version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    WriteFxBlock(w, version);
    TestArchive in(w.bytes(), SourceMode::Memory);
    DS_FireFX fire;
    // Setting a phase first shows that an older block puts it back to zero instead of leaving the
    // earlier value.
    fire.phase.Set(40);
    // Load is given the version as an argument, so the block's version is taken from the stream
    // before the fields are read.
    in.archive().ReadParentVersion();
    // Calling the base Load directly reads only the base block, with no fire fields ahead of it.
    fire.DS_FX_Constructor::Load(in.archive(), version);
    EXPECT_EQ(fire.phase.Value(), version >= 4 ? 25u : 0u);
    // The scaled value follows only through the notification.
    EXPECT_FLOAT_EQ(fire.phase.ScaledValue(), fire.phase.Value() * 0.06283186f);
  }
}

TEST_F(FxArchiveTest, TheFireBlockReadsTheFieldsOfEachVersion) {
  const FireValues f;
  for (int version = 1; version <= 3; ++version) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    // A version-2 block carries the quad and the reserved value itself, so its base block
    // is one that does not.
    const int baseVersion = version == 2 ? 2 : 4;
    // Versions 1 and 3 use base version 4, whose quad and reserved value come from FxValues.
    WriteFireBlock(w, version, baseVersion);
    const auto fire = ReadFire(w.bytes());
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->speed.Value(), 70u);
    EXPECT_EQ(fire->maskKey.name, L"mask");
    // A version-1 fire stores none of its fields, so they keep the class defaults.
    if (version == 1) {
      EXPECT_EQ(fire->colour1.Value(), 0x0000FFFFul);
      EXPECT_EQ(fire->colour2.Value(), 0x000000FFul);
      EXPECT_EQ(fire->reserved.Value(), 0);
      EXPECT_EQ(fire->patternLink.Value(), (FileLinkKey{L"assetpak.dll", 93}));
      EXPECT_EQ(fire->noiseLink.Value(), (FileLinkKey{L"assetpak.dll", 8}));
      EXPECT_FLOAT_EQ(fire->density.ScaledValue(), 0.0f);
      EXPECT_FLOAT_EQ(fire->brightness.ScaledValue(), 0.3f);
      EXPECT_FLOAT_EQ(fire->tiling.ScaledValue(), 1.0f);
      continue;
    }
    EXPECT_EQ(fire->colour1.Value(), static_cast<unsigned long>(f.colour1));
    EXPECT_EQ(fire->colour2.Value(), static_cast<unsigned long>(f.colour2));
    EXPECT_EQ(fire->reserved.Value(), f.reserved);
    EXPECT_EQ(fire->patternLink.Value(), f.pattern);
    EXPECT_EQ(fire->noiseLink.Value(), f.noise);
    // Density is stored in hundredths offset by one: 60 gives 0.6 − 1 = −0.4. Brightness 35 at
    // 0.02 gives 0.7, and tiling 200 at 0.01 gives 2.0.
    EXPECT_FLOAT_EQ(fire->density.ScaledValue(), 0.6f - 1.0f);
    EXPECT_FLOAT_EQ(fire->brightness.ScaledValue(), 0.7f);
    EXPECT_FLOAT_EQ(fire->tiling.ScaledValue(), 2.0f);
    if (version == 2) {
      ExpectQuad(fire->quad, f.quad);
      // The fire has a reserved field of its own besides the base one, so the base field is named
      // through its class. At version 2 it holds the fire block's baseReserved, 23.
      EXPECT_EQ(fire->DS_FX_Constructor::reserved.Value(), f.baseReserved);
    } else {
      ExpectQuad(fire->quad, FxValues().quad);
      EXPECT_EQ(fire->DS_FX_Constructor::reserved.Value(), FxValues().reserved);
    }
  }
}

TEST_F(FxArchiveTest, TheFireSavesWhatItReads) {
  ArchiveWriter w;
  WriteFireBlock(w, 3);
  const auto fire = ReadFire(w.bytes());
  ASSERT_TRUE(fire);
  // A version-3 fire on a version-4 base saves exactly the bytes it was read from, so the saver
  // keeps the versions and field order that the reader expects.
  EXPECT_EQ(SavedBytes(*fire), w.bytes());
}

// ---- the lights ---------------------------------------------------------------------------

void WriteFlameHead(ArchiveWriter& w, int version) {
  // The head holds showFire 0, showDistortion 1 and fireDrop 30, and at version 1 it is followed
  // by the embedded fire's speed.
  w.Block(L"DS_FlameLight", version).Int(0).Int(1).UInt(30);
  if (version < 2) w.UInt(80);
  w.WString(L"bump.dds").Int64(61).WString(L"haze.fxo").Int64(62);
  // Layer values: 55 scales to a speed of 0.055, 45 to a strength of 0.09, and 40 to a bump scale
  // of 1 − 0.36.
  w.UInt(55).UInt(45).UInt(40);
}

TEST_F(FxArchiveTest, TheFlameLightReadsBothVersions) {
  struct Case {
    const char* what;
    int version;
    int fireVersion;  // 0: none, a version-1 light
  };
  // Each case writes the head, then either a fire block (light version 2) or two links that the
  // version-1 reader passes over, and then the plain light's block.
  for (const Case& c :
       {Case{"version 1", 1, 0}, Case{"a version-1 fire", 2, 1}, Case{"a version-3 fire", 2, 3}}) {
    SCOPED_TRACE(c.what);
    ArchiveWriter w;
    WriteFlameHead(w, c.version);
    if (c.fireVersion > 0)
      WriteFireBlock(w, c.fireVersion);
    else
      w.WString(L"dropped1.dds").Int64(71).WString(L"dropped2.dds").Int64(72);
    WriteLightBlock(w);
    const auto light = ReadLight<DS_FlameLight>(w.bytes());
    ASSERT_TRUE(light);
    EXPECT_EQ(light->showFire.Value(), 0);
    EXPECT_EQ(light->showDistortion.Value(), 1);
    EXPECT_EQ(light->fireDrop.Value(), 30u);
    EXPECT_EQ(light->layer.bumpImage.Value(), (FileLinkKey{L"bump.dds", 61}));
    EXPECT_EQ(light->layer.effectLink.Value(), (FileLinkKey{L"haze.fxo", 62}));
    EXPECT_FLOAT_EQ(light->layer.speed.ScaledValue(), 0.055f);
    EXPECT_FLOAT_EQ(light->layer.strength.ScaledValue(), 0.09f);
    EXPECT_FLOAT_EQ(light->layer.bumpScale.ScaledValue(), 1.0f - 0.36f);
    EXPECT_EQ(light->imageLink.Value(), (FileLinkKey{L"slide.dds", 51}));
    const DS_FireFX& fire = *light->fire;
    switch (c.fireVersion) {
      case 0:
        // With no fire block, the fire takes its speed from the head, where 80 scales to 1.6, and
        // keeps the light's pattern default, which is not a plain fire's default.
        EXPECT_EQ(fire.speed.Value(), 80u);
        EXPECT_FLOAT_EQ(fire.speed.ScaledValue(), 1.6f);
        EXPECT_EQ(fire.patternLink.Value(), (FileLinkKey{L"assetpak.dll", 7})) << "the light's own default";
        EXPECT_EQ(fire.noiseLink.Value(), (FileLinkKey{L"assetpak.dll", 8}));
        break;
      case 1:
        // A version-1 fire block stores no fields of its own, so the fire falls back to the
        // effect's defaults and the light's pattern is replaced.
        EXPECT_EQ(fire.speed.Value(), 70u);
        EXPECT_EQ(fire.patternLink.Value(), (FileLinkKey{L"assetpak.dll", 93})) << "the effect's own default";
        EXPECT_EQ(fire.noiseLink.Value(), (FileLinkKey{L"assetpak.dll", 8}));
        break;
      // A version-3 block on a version-4 base brings in every stored value.
      default:
        EXPECT_EQ(fire.patternLink.Value(), FireValues().pattern);
        EXPECT_FLOAT_EQ(fire.tiling.ScaledValue(), 2.0f);
        ExpectBaseFields(fire, 4);
    }
  }
}

TEST_F(FxArchiveTest, TheUnderwaterLightReadsBothVersions) {
  ArchiveWriter one;
  // Version 1 stores a single value and no embedded effect. The effect keeps its defaults: speed
  // 40, scaled at 1 per unit, and amplitude 50.
  one.Block(L"FakeUndervater", 1).UInt(80);
  WriteLightBlock(one);
  const auto first = ReadLight<FakeUndervater>(one.bytes());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->underwater->speed.Value(), 40u);
  EXPECT_FLOAT_EQ(first->underwater->speed.ScaledValue(), 40.0f);
  EXPECT_EQ(first->underwater->amplitude.Value(), 50u);
  EXPECT_EQ(first->imageLink.Value(), (FileLinkKey{L"slide.dds", 51}));

  ArchiveWriter two;
  two.Block(L"FakeUndervater", 2);
  WriteUnderwaterBlock(two, 64, 90);
  WriteLightBlock(two);
  const auto second = ReadLight<FakeUndervater>(two.bytes());
  ASSERT_TRUE(second);
  const DS_UnderwaterFX& fx = *second->underwater;
  // Amplitude scales at 0.000125 per unit, so 64 gives 0.008; wavelength scales at 0.002 plus
  // 0.001, so 90 gives 0.181.
  EXPECT_FLOAT_EQ(fx.amplitude.ScaledValue(), 64 * 0.000125f);
  EXPECT_FLOAT_EQ(fx.wavelength.ScaledValue(), 90 * 0.002f + 0.001f);
  ExpectBaseFields(fx, 4);
  EXPECT_EQ(second->imageLink.Value(), (FileLinkKey{L"slide.dds", 51}));
}

TEST_F(FxArchiveTest, LightsSaveWhatTheyRead) {
  ArchiveWriter flame;
  WriteFlameHead(flame, 2);
  WriteFireBlock(flame, 3);
  WriteLightBlock(flame);
  ArchiveWriter underwater;
  underwater.Block(L"FakeUndervater", 2);
  WriteUnderwaterBlock(underwater, 64, 90);
  WriteLightBlock(underwater);
  for (const ArchiveWriter* w : {&flame, &underwater}) {
    // Read as the plain light type, yet the saved bytes must still begin with the derived light's
    // block for the comparison below to hold.
    const auto light = ReadLight<DS_2D_Light>(w->bytes());
    ASSERT_TRUE(light);
    const std::vector<uint8_t> saved = SavedBytes(*light);
    // Everything before the plain light's block, which saves a later version, is as read.
    ArchiveWriter head;
    head.WString(L"DS_2D_Light");
    // The class name, written by the same writer, marks where the plain light's block begins in
    // the saved bytes.
    const auto at = std::search(saved.begin(), saved.end(), head.bytes().begin(), head.bytes().end());
    const size_t own = static_cast<size_t>(at - saved.begin());
    // std::search returns end when the name is not found, which makes `own` equal to the size;
    // this check stops the test before the prefix comparison.
    ASSERT_LT(own, saved.size());
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), at),
              std::vector<uint8_t>(w->bytes().begin(), w->bytes().begin() + own));
    // Reading the saved bytes and saving them again must give the same bytes, so the newer
    // plain-light version also reads back.
    const auto again = ReadLight<DS_2D_Light>(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(SavedBytes(*again), saved);
  }
}

TEST_F(FxArchiveTest, CutBlocksEndTheStreamQuietly) {
  ArchiveWriter fire;
  WriteFireBlock(fire, 2, 4);
  // Every prefix from zero bytes up to one byte short of the whole must leave the archive ended
  // after the read.
  ExpectCutsEndQuietly(fire.bytes(),
                       [](DS_IOF_Archive& a) { return IOF_Virtual_Reader::ReadByClassName(a); });
  ArchiveWriter flame;
  WriteFlameHead(flame, 2);
  WriteFireBlock(flame, 3);
  WriteLightBlock(flame);
  ArchiveWriter flameOne;
  WriteFlameHead(flameOne, 1);
  // A version-1 flame light, whose skipped links get cut as well.
  flameOne.WString(L"a.dds").Int64(1).WString(L"b.dds").Int64(2);
  WriteLightBlock(flameOne);
  ArchiveWriter underwater;
  underwater.Block(L"FakeUndervater", 2);
  WriteUnderwaterBlock(underwater, 64, 90);
  WriteLightBlock(underwater);
  for (const ArchiveWriter* w : {&flame, &flameOne, &underwater})
    ExpectCutsEndQuietly(w->bytes(), [](DS_IOF_Archive& a) { return DS_2D_Light::ReadByClassName(a); });
}

}  // namespace
