/*
 * Checks how the shared DS_AirBrush block is read behind each brush kind's own block. kKinds
 * writes each kind's block. WriteAirBrushBlock then appends brush size 64, two particles in the
 * chosen version's layout and a version-3 textured block. The bytes are read back by class name.
 * The tests cover particle layouts 1 to 3 with five or seven channels, each kind's fields,
 * byte-exact saving, counts that overrun the stream, and particle counts past the sprite cap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generator_fixtures.h"
#include "objects/generators/air_brush_kinds.h"
#include "support/test_archive.h"

namespace {

using namespace generator_fixtures;
using sprite_fixtures::ReadWhole;
using sprite_fixtures::ReadWholeItem;
using sprite_fixtures::SavedBytes;

using AirBrushArchiveTest = GeneratorTest;

// Each brush kind's own block with a value for every field, and what it must read.
struct Kind {
  const wchar_t* tag;
  // Appends the kind's own block; callers follow it with the air-brush block.
  std::function<void(ArchiveWriter&)> write;
};

const Kind kKinds[] = {
    {L"DS_CustomAirBrush",
     [](ArchiveWriter& w) { w.Block(L"DS_CustomAirBrush", 1).WString(L"brush.dds").Int64(44).UInt(250); }},
    {L"DS_Bling",
     [](ArchiveWriter& w) { w.Block(L"DS_Bling", 2).UInt(75).UInt(300).UInt(100).UInt(25).UInt(40); }},
    {L"DS_TwinklingStars", [](ArchiveWriter& w) { w.Block(L"DS_TwinklingStars", 1).UInt(50); }},
    {L"DS_Aurora",
     [](ArchiveWriter& w) {
       // Height 90, then three waves of three values each, then direction 135. Each wave reads
       // speed, amplitude and wavelength in turn, so 10, 20, 30 come back as speed 0.3, amplitude
       // 0.2 and wavelength 31.
       w.Block(L"DS_Aurora", 1).UInt(90);
       w.UInt(10).UInt(20).UInt(30).UInt(40).UInt(50).UInt(60).UInt(70).UInt(80).UInt(90).UInt(135);
     }},
};

// Two particles, each with its own place and channels 0.5 + 0.25 k (k + 5 at 10 + k).
void WriteParticles(ArchiveWriter& w, int version, uint32_t channels) {
  // Version 1 writes a signed count and bare positions, with no channels at all.
  if (version < 2) {
    w.Int(2).Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
    return;
  }
  // From version 2 each particle carries its position, a channel count and one value per channel;
  // version 3 adds a second value to each.
  w.UInt(2);
  for (int p = 0; p < 2; ++p) {
    // Particle p sits at (1 + 3p, 2 + 3p, 3 + 3p), so the second one is at (4, 5, 6).
    w.Float(1 + 3.0f * p).Float(2 + 3.0f * p).Float(3 + 3.0f * p).UInt(channels);
    for (uint32_t k = 0; k < channels; ++k) {
      w.Float(0.5f + 0.25f * k + p);
      if (version >= 3) w.Float(10.0f + k + p);
    }
  }
}

void WriteAirBrushBlock(ArchiveWriter& w, int version, uint32_t channels = 5) {
  w.Block(L"DS_AirBrush", version).UInt(64);
  WriteParticles(w, version, channels);
  // A version-3 textured block follows, so a misread particle layout shows up as a wrong effect
  // link.
  WriteTexBlock(w, 3);
}

// Crosses every kind with every layout; reading stays aligned only if the air-brush block takes
// exactly the bytes of its version.
TEST_F(AirBrushArchiveTest, BrushParticlesOfEveryVersionUnderEachTag) {
  const GeneratorValues v;
  struct Layout {
    int version;
    uint32_t channels;
    float expected[kParticleChannels];  // of the first particle
  };
  // Version 1 leaves the defaults 0, 1, 1, 0, 0, 1, 1, 1, 1, 0. With seven channels in version 3,
  // channel k takes the first value and channel 5 + k the second. So k = 5 and 6 put 1.75 and 2
  // where k = 0 and 1 left 10 and 11, and their second values fall past channel 9.
  const Layout layouts[] = {
      {1, 5, {0, 1, 1, 0, 0, 1, 1, 1, 1, 0}},
      {2, 5, {0.5f, 0.75f, 1, 1.25f, 1.5f, 1, 1, 1, 1, 0}},
      {3, 5, {0.5f, 0.75f, 1, 1.25f, 1.5f, 10, 11, 12, 13, 14}},
      // Pairs past the fifth land on channels 5 and 6 again, and past the ten nowhere.
      {3, 7, {0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 12, 13, 14}},
      {2, 7, {0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 1, 1, 0}},
  };
  for (const Kind& kind : kKinds) {
    for (const Layout& layout : layouts) {
      const std::wstring tag = kind.tag;
      SCOPED_TRACE(testing::Message() << std::string(tag.begin(), tag.end()) << " version " << layout.version
                                      << ", " << layout.channels << " channels");
      ArchiveWriter w;
      kind.write(w);
      WriteAirBrushBlock(w, layout.version, layout.channels);
      const std::unique_ptr<DS_IOF_Item> item = ReadWholeItem(w.bytes());
      auto* brush = dynamic_cast<DS_AirBrush*>(item.get());
      ASSERT_TRUE(brush) << "the stream stays aligned";
      EXPECT_EQ(brush->brushSize.Value(), 64u);
      ASSERT_EQ(brush->brushParticles.size(), 2u);
      const GenParticle& first = brush->brushParticles[0];
      EXPECT_EQ(first.position, D3DXVECTOR3(1, 2, 3));
      EXPECT_EQ(brush->brushParticles[1].position, D3DXVECTOR3(4, 5, 6));
      EXPECT_TRUE(first.processes.empty());
      for (int c = 0; c < kParticleChannels; ++c)
        EXPECT_EQ(first.channels[c], layout.expected[c]) << "channel " << c;
      // Version 1 writes no channels, so the second particle's channel 1 holds 0.5 + 0.25 + 1 =
      // 1.75 only from version 2 on.
      if (layout.version >= 2) {
        EXPECT_EQ(brush->brushParticles[1].channels[1], 1.75f);
      }
      EXPECT_EQ(brush->effectLink.Value(), v.effect) << "the textured block follows";
      EXPECT_EQ(brush->mainParticles.size(), v.stored.size());
    }
  }
}

TEST_F(AirBrushArchiveTest, EachKindReadsItsOwnFields) {
  const auto read = [](const Kind& kind) {
    ArchiveWriter w;
    kind.write(w);
    WriteAirBrushBlock(w, 3);
    return w.bytes();
  };
  const auto custom = ReadWhole<DS_CustomAirBrush>(read(kKinds[0]));
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->brushImage.Value(), (FileLinkKey{L"brush.dds", 44}));
  EXPECT_FLOAT_EQ(custom->animationSpeed.ScaledValue(), 2.5f);

  const auto bling = ReadWhole<DS_Bling>(read(kKinds[1]));
  ASSERT_TRUE(bling);
  // Bling values come in the order speed, shrink, grow, rotation, minimum: 300 reads as a 3 s
  // shrink ahead of 100 as a 1 s grow.
  EXPECT_FLOAT_EQ(bling->blingSpeed.ScaledValue(), 1.5f);
  EXPECT_FLOAT_EQ(bling->shrinkTime.ScaledValue(), 3.0f) << "shrink before grow";
  EXPECT_FLOAT_EQ(bling->growTime.ScaledValue(), 1.0f);
  EXPECT_FLOAT_EQ(bling->rotationSpeed.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(bling->minimumSize.ScaledValue(), 0.4f);

  const auto stars = ReadWhole<DS_TwinklingStars>(read(kKinds[2]));
  ASSERT_TRUE(stars);
  EXPECT_FLOAT_EQ(stars->twinkleSpeed.ScaledValue(), 1.5f);

  const auto aurora = ReadWhole<DS_Aurora>(read(kKinds[3]));
  ASSERT_TRUE(aurora);
  EXPECT_EQ(aurora->height.Value(), 90u);
  EXPECT_FLOAT_EQ(aurora->heightWave.speed.ScaledValue(), 0.3f);
  EXPECT_FLOAT_EQ(aurora->heightWave.amplitude.ScaledValue(), 0.2f);
  EXPECT_FLOAT_EQ(aurora->heightWave.wavelength.ScaledValue(), 31.0f);
  EXPECT_FLOAT_EQ(aurora->opacityWave.speed.ScaledValue(), 1.2f);
  EXPECT_FLOAT_EQ(aurora->opacityWave.amplitude.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(aurora->opacityWave.wavelength.ScaledValue(), 61.0f);
  EXPECT_FLOAT_EQ(aurora->displacementWave.speed.ScaledValue(), 2.1f);
  EXPECT_FLOAT_EQ(aurora->displacementWave.amplitude.ScaledValue(), 80.0f);
  EXPECT_FLOAT_EQ(aurora->displacementWave.wavelength.ScaledValue(), 91.0f);
  EXPECT_EQ(aurora->direction.Value(), 135u);
}

// A version-1 Bling has only speed, shrink and grow. Rotation keeps the default of a fresh
// DS_Bling, the minimum size is 0, and the air-brush block behind it still reads brush size 64.
TEST_F(AirBrushArchiveTest, AFirstBlingKeepsItsTurnAndSize) {
  ArchiveWriter w;
  w.Block(L"DS_Bling", 1).UInt(75).UInt(300).UInt(100);
  WriteAirBrushBlock(w, 3);
  const auto bling = ReadWhole<DS_Bling>(w.bytes());
  ASSERT_TRUE(bling);
  EXPECT_FLOAT_EQ(bling->shrinkTime.ScaledValue(), 3.0f);
  EXPECT_EQ(bling->rotationSpeed.Value(), DS_Bling().rotationSpeed.Value());
  EXPECT_EQ(bling->minimumSize.Value(), 0u);
  EXPECT_EQ(bling->brushSize.Value(), 64u);
}

TEST_F(AirBrushArchiveTest, SavedBrushesReadBackAlike) {
  for (const Kind& kind : kKinds) {
    ArchiveWriter w;
    kind.write(w);
    WriteAirBrushBlock(w, 3);
    const std::unique_ptr<DS_IOF_Item> item = ReadWholeItem(w.bytes());
    ASSERT_TRUE(item);
    EXPECT_EQ(SavedBytes(*item), w.bytes());
  }
}

TEST_F(AirBrushArchiveTest, HostileCounts) {
  // A negative count of the first layout reads as none and the rest follows.
  {
    // Version 1 with count -3: no particles are read, brush size 8 still holds, and the textured
    // block behind it still parses.
    ArchiveWriter w;
    w.Block(L"DS_TwinklingStars", 1).UInt(0);
    w.Block(L"DS_AirBrush", 1).UInt(8).Int(-3);
    WriteTexBlock(w, 3);
    const auto stars = ReadWhole<DS_TwinklingStars>(w.bytes());
    ASSERT_TRUE(stars);
    EXPECT_TRUE(stars->brushParticles.empty());
    EXPECT_EQ(stars->brushSize.Value(), 8u);
  }
  // Counts that cannot follow end the stream, keeping what was read.
  const auto ending = [](uint32_t particles, uint32_t channels) {
    // Version 3 with one particle's position and channel count, then only two channel values
    // before the bytes run out.
    ArchiveWriter w;
    w.Block(L"DS_TwinklingStars", 1).UInt(0);
    w.Block(L"DS_AirBrush", 3).UInt(8).UInt(particles);
    w.Float(1).Float(2).Float(3).UInt(channels).Float(0.5f).Float(0.25f);
    TestArchive in(w.bytes(), SourceMode::Memory);
    std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(in.archive());
    EXPECT_TRUE(in.archive()->Ended());
    return item;
  };
  // A channel count of all ones and the largest positive signed value both overrun the remaining
  // eight bytes; the half-read particle is not kept.
  for (uint32_t channels : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
    const auto item = ending(1, channels);
    auto* stars = dynamic_cast<DS_TwinklingStars*>(item.get());
    ASSERT_TRUE(stars);
    EXPECT_TRUE(stars->brushParticles.empty());
  }
  EXPECT_TRUE(ending(0xFFFFFFFF, 1));
}

// Writes two particles more than kMaxObjectSprites in the version-1 layout. All are read, so the
// textured block still lines up, but only the first kMaxObjectSprites are kept, the last with x =
// kMaxObjectSprites - 1.
TEST_F(AirBrushArchiveTest, ParticlesPastTheCapAreReadAndDropped) {
  ArchiveWriter w;
  w.Block(L"DS_TwinklingStars", 1).UInt(0);
  w.Block(L"DS_AirBrush", 1).UInt(8).Int(static_cast<int32_t>(kMaxObjectSprites + 2));
  for (uint32_t i = 0; i < kMaxObjectSprites + 2; ++i) w.Float(static_cast<float>(i)).Float(0).Float(0);
  WriteTexBlock(w, 3);
  const auto stars = ReadWhole<DS_TwinklingStars>(w.bytes());
  ASSERT_TRUE(stars);
  ASSERT_EQ(stars->brushParticles.size(), kMaxObjectSprites);
  EXPECT_EQ(stars->brushParticles.back().position.x, static_cast<float>(kMaxObjectSprites - 1));
  GeneratorValues v;
  EXPECT_EQ(stars->effectLink.Value(), v.effect);
}

}  // namespace
