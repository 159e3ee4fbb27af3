/*
 * Checks how the generator blocks read and save. SmokeBytes stacks a DS_Smoke block on the
 * particle-origin block, the static generator block, and textured and particle generator blocks of
 * a chosen version. This shows each version's extra fields and the defaults of older ones. Further
 * tests cover falling stars, whose corners follow without a block tag, fireworks, a bare
 * single-rectangle generator, and notices to time-parameter controls. Byte-exact round trips,
 * resource filing with the document, and particle counts that overrun the stream or pass the cap
 * are checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/timing/timing.h"
#include "generator_fixtures.h"
#include "objects/generators/falling_stars.h"
#include "objects/generators/firework.h"
#include "objects/generators/smoke.h"
#include "support/test_archive.h"

namespace {

using namespace generator_fixtures;
using sprite_fixtures::ReadWhole;
using sprite_fixtures::SavedBytes;

using GeneratorArchiveTest = GeneratorTest;

// A smoke block over every version of the textured and particle generator blocks.
std::vector<uint8_t> SmokeBytes(int texVersion, int baseVersion, int originVersion = 2) {
  const GeneratorValues v;
  ArchiveWriter w;
  // The smoke block holds only the wind value, read as 70 and scaled to 40.
  w.Block(L"DS_Smoke", 1).UInt(70);
  w.Block(L"DS_ParticleOriginGenerator", originVersion);
  w.UInt(v.originLife).UInt(v.emissionRate).UInt(v.size).UInt(v.direction);
  // The spread is present only from origin version 2; version 1 reads it as 0.
  if (originVersion >= 2) w.UInt(v.spread);
  w.UInt(v.speed);
  w.Block(L"DS_StaticGenerator", 1).Float(v.origin.x).Float(v.origin.y).Float(v.origin.z);
  WriteTexBlock(w, texVersion, baseVersion, v);
  return w.bytes();
}

TEST_F(GeneratorArchiveTest, TheGeneratorBlocksReadTheFieldsOfEachVersion) {
  const GeneratorValues v;
  // Nine combinations. Flip and mirror arrive from textured version 2 and the texture source from
  // 3. Stored particles arrive from particle version 2 and trail settings from 3, which otherwise
  // keep 20, 30, 0, 0 and 0.
  for (int tex = 1; tex <= 3; ++tex) {
    for (int base = 1; base <= 3; ++base) {
      SCOPED_TRACE(testing::Message() << "textured block " << tex << ", particle block " << base);
      const auto s = ReadWhole<DS_Smoke>(SmokeBytes(tex, base));
      ASSERT_TRUE(s);
      // The scene-object name after the generator blocks reads only if every block stopped at its
      // end.
      EXPECT_EQ(s->name, L"sprites") << "the scene-object block follows";

      ASSERT_EQ(s->images.size(), 2u);
      EXPECT_EQ(s->images[0].Value(), v.images[0]);
      EXPECT_EQ(s->images[1].Value(), v.images[1]);
      EXPECT_EQ(s->effectLink.Value(), v.effect);
      EXPECT_EQ(s->colourA.Value(), static_cast<unsigned long>(v.colourA));
      EXPECT_EQ(s->colourA.transparency.Value(), v.transparencyA);
      EXPECT_EQ(s->colourA.Alpha(), 204);
      EXPECT_EQ(s->colourB.Value(), static_cast<unsigned long>(v.colourB));
      EXPECT_EQ(s->colourB.transparency.Value(), v.transparencyB);
      EXPECT_EQ(s->blendMode.Value(), v.blendMode);
      EXPECT_EQ(s->flipVertical.Value(), tex >= 2 ? v.flipVertical : 0);
      EXPECT_EQ(s->mirrorHorizontal.Value(), tex >= 2 ? v.mirrorHorizontal : 0);
      EXPECT_EQ(s->textureSource, tex >= 3 ? v.textureSource : 0);

      ASSERT_EQ(s->mainParticles.size(), base >= 2 ? 2u : 0u);
      if (base >= 2) {
        EXPECT_EQ(s->mainParticles[1].position, v.stored[1]);
        // A read particle starts at the zero vector and carries no processes, whatever its
        // position.
        EXPECT_EQ(s->mainParticles[1].start, D3DXVECTOR3(0, 0, 0));
        EXPECT_TRUE(s->mainParticles[1].processes.empty());
      }
      EXPECT_EQ(s->trailLife.Value(), base >= 3 ? v.trailLife : 20u);
      EXPECT_EQ(s->trailRate.Value(), base >= 3 ? v.trailRate : 30u);
      EXPECT_EQ(s->trailSize.Value(), base >= 3 ? v.trailSize : 0u);
      EXPECT_EQ(s->trailSpeed.Value(), base >= 3 ? v.trailSpeed : 0u);
      EXPECT_EQ(s->trailEnabled.Value(), base >= 3 ? v.trailEnabled : 0);
      // The scaled trail life must track the value read: 21 from the block, 20 from the default.
      EXPECT_EQ(s->trailLife.ScaledValue(), base >= 3 ? 21.0f : 20.0f) << "the scaled value follows";
    }
  }
}

TEST_F(GeneratorArchiveTest, TheOriginAndSmokeBlocks) {
  const GeneratorValues v;
  for (int version = 1; version <= 2; ++version) {
    SCOPED_TRACE(testing::Message() << "origin block " << version);
    const auto s = ReadWhole<DS_Smoke>(SmokeBytes(3, 3, version));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->wind.Value(), 70u);
    EXPECT_FLOAT_EQ(s->wind.ScaledValue(), 40.0f);
    EXPECT_EQ(s->originLife.Value(), v.originLife);
    EXPECT_FLOAT_EQ(s->originLife.ScaledValue(), 1.0f);
    EXPECT_EQ(s->emissionRate.Value(), v.emissionRate);
    EXPECT_EQ(s->size.Value(), v.size);
    EXPECT_EQ(s->direction.Value(), v.direction);
    // The unit vector is rebuilt from the angle read, so its x is the cosine of 80 degrees.
    EXPECT_NEAR(s->direction.UnitX().x, std::cos(D3DXToRadian(80.0f)), 1e-6) << "the direction is recomputed";
    EXPECT_EQ(s->direction.spread.Value(), version >= 2 ? v.spread : 0u);
    EXPECT_FLOAT_EQ(s->originSpeed.ScaledValue(), 2.0f);
    EXPECT_EQ(s->origin.Value(), v.origin);
  }
}

TEST_F(GeneratorArchiveTest, FallingStarsReadTheRegionWithoutATag) {
  const GeneratorValues v;
  ArchiveWriter w;
  w.Block(L"DS_FallingStars", 1);
  // Eight settings come before the region corners, which carry no block tag of their own.
  // Direction 270 gives a unit vector pointing down the y axis.
  w.UInt(25).UInt(150).UInt(270).UInt(12).UInt(50).UInt(200).UInt(30).UInt(40);
  WriteCorners(w, v);
  WriteTexBlock(w, 3, 3, v);
  const auto s = ReadWhole<DS_FallingStars>(w.bytes());
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->fallSpeed.ScaledValue(), 200.0f);
  EXPECT_FLOAT_EQ(s->starRate.ScaledValue(), 3.0f);
  EXPECT_EQ(s->fallDirection.Value(), 270u);
  EXPECT_NEAR(s->fallDirection.UnitX().y, -1.0f, 1e-6);
  EXPECT_EQ(s->starSize.Value(), 12u);
  EXPECT_FLOAT_EQ(s->glowScale.ScaledValue(), 3.0f);
  EXPECT_FLOAT_EQ(s->holdTime.ScaledValue(), 2.0f);
  EXPECT_FLOAT_EQ(s->fadeInTime.ScaledValue(), 0.3f);
  EXPECT_FLOAT_EQ(s->fadeOutTime.ScaledValue(), 0.4f);
  EXPECT_EQ(s->region.corners[0].Value(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(s->region.corners[3].Value(), D3DXVECTOR3(10, 11, 12));
  EXPECT_EQ(s->effectLink.Value(), v.effect);
  // Its own scales of the trail settings.
  EXPECT_FLOAT_EQ(s->trailLife.ScaledValue(), 0.21f);
  EXPECT_FLOAT_EQ(s->trailRate.ScaledValue(), 62.0f);
  EXPECT_FLOAT_EQ(s->trailSize.ScaledValue(), 0.41f);
}

TEST_F(GeneratorArchiveTest, TimeParametersOfStarsTellTheirControlsAfterEveryRead) {
  // A control that counts what it hears.
  struct Counting : MediaControl {
    // Counts each change notice the parameter sends.
    void OnParamChanged(MediaControl*) override { ++heard; }
    void OnParamDestroyed() override {}
    int heard = 0;
  };
  DS_FallingStars stars;
  Counting hold, speed;
  stars.holdTime.AddControl(&hold);
  stars.fallSpeed.AddControl(&speed);
  ArchiveWriter w;
  // Load is called directly with version 1, so no block header precedes the eight zeroes.
  w.UInt(0).UInt(0).UInt(0).UInt(0).UInt(0).UInt(0).UInt(0).UInt(0);  // all as they are
  WriteCorners(w);
  WriteTexBlock(w, 3);
  TestArchive in(w.bytes(), SourceMode::Memory);
  stars.Load(in.archive(), 1);
  EXPECT_EQ(hold.heard, 1) << "told although unchanged";
  EXPECT_EQ(speed.heard, 0) << "only a change tells";
  // The controls are declared after stars and so are destroyed first; they are detached while both
  // are alive.
  stars.holdTime.RemoveControl(&hold);
  stars.fallSpeed.RemoveControl(&speed);
}

TEST_F(GeneratorArchiveTest, Fireworks) {
  const GeneratorValues v;
  ArchiveWriter w;
  // Count and size are read raw as 8 and 6, gravity stays 0, and the trail scales differ from
  // those of falling stars.
  w.Block(L"DS_FireworkSimple", 1).UInt(8).UInt(6).UInt(50).UInt(25);
  WriteOriginBlock(w, 2, v);
  const auto f = ReadWhole<DS_FireworkSimple>(w.bytes());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sparkCount.Value(), 8u);
  EXPECT_EQ(f->sparkSize.Value(), 6u);
  EXPECT_FLOAT_EQ(f->launchSpeed.ScaledValue(), 200.0f);
  EXPECT_FLOAT_EQ(f->glowScale.ScaledValue(), 2.0f);
  EXPECT_EQ(f->gravity.Value(), 0u);
  EXPECT_EQ(f->emissionRate.Value(), v.emissionRate);
  EXPECT_EQ(f->origin.Value(), v.origin);
  EXPECT_FLOAT_EQ(f->trailLife.ScaledValue(), 0.21f);
  EXPECT_FLOAT_EQ(f->trailRate.ScaledValue(), 63.0f);
  EXPECT_FLOAT_EQ(f->trailSize.ScaledValue(), 4.1f);
}

// A single rectangle that draws nothing of its own.
class TestRect : public DS_SingleRectGN {
 public:
  // Gives DS_SingleRectGN a concrete type for loading alone: it draws nothing and clones by copy.
  void Draw(DS_ABRender&, DS_ParticlesObj&) override {}
  DS_ParticleGenerator* Clone() const override { return new TestRect(*this); }
};

TEST_F(GeneratorArchiveTest, TheSingleRectangleOfVersionOneSkipsEightBytes) {
  const GeneratorValues v;
  for (int version = 1; version <= 2; ++version) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    ArchiveWriter w;
    WriteCorners(w, v);
    // Version 1 has two extra floats after the corners, which the load must skip.
    if (version < 2) w.Float(99).Float(98);
    WriteStaticBlock(w, v);
    // A sentinel after the static block; reading it back intact shows exactly the right bytes were
    // consumed.
    w.Int(0x5B17E5);
    TestArchive in(w.bytes(), SourceMode::Memory);
    TestRect rect;
    rect.Load(in.archive(), version);
    int sentinel = 0;
    in.archive()->ReadInt(sentinel);
    EXPECT_EQ(sentinel, 0x5B17E5);
    EXPECT_EQ(rect.rectangle.corners[2].Value(), D3DXVECTOR3(7, 8, 9));
    EXPECT_EQ(rect.origin.Value(), v.origin);
  }
}

TEST_F(GeneratorArchiveTest, SavedGeneratorsReadBackAlike) {
  const auto smoke = ReadWhole<DS_Smoke>(SmokeBytes(3, 3));
  ASSERT_TRUE(smoke);
  const auto again = ReadWhole<DS_Smoke>(SavedBytes(*smoke));
  ASSERT_TRUE(again);
  // A second save of the reread smoke must match the first byte for byte.
  EXPECT_EQ(SavedBytes(*again), SavedBytes(*smoke));
  EXPECT_EQ(again->mainParticles.size(), 2u);
  EXPECT_EQ(again->colourB.Value(), smoke->colourB.Value());

  ArchiveWriter w;
  w.Block(L"DS_FallingStars", 1).UInt(1).UInt(2).UInt(3).UInt(4).UInt(5).UInt(6).UInt(7).UInt(8);
  WriteCorners(w);
  WriteTexBlock(w, 3);
  const auto stars = ReadWhole<DS_FallingStars>(w.bytes());
  ASSERT_TRUE(stars);
  // Falling stars with every setting non-zero save back exactly the bytes they were read from.
  EXPECT_EQ(SavedBytes(*stars), w.bytes());
}

TEST_F(GeneratorArchiveTest, SavingFilesTheImagesAndTheEffectWithTheDocument) {
  const auto contains = [](const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  };
  const auto store = [&](const FileLinkKey& key, StoredResource record, const std::string& payload) {
    record.SetBytes(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size()));
    document->GetStoredResources(ResourceKey(key)).push_back(record);
  };
  const GeneratorValues v;
  store(v.images[0], StoredResource(v.images[0].name), "STAR-IMAGE-BYTES");
  store(v.effect, StoredResource(static_cast<uint32_t>(v.effect.id), v.effect.name), "EFFECT-BYTES");
  DS_Smoke smoke;
  smoke.images = {DS_ImageFileLink(v.images[0])};
  smoke.effectLink.Set(v.effect);
  // Before the smoke is saved the document holds no effect bytes. Saving the smoke, with the
  // result unused, files both its image and its effect.
  EXPECT_FALSE(contains(SavedBytes(*document), "EFFECT-BYTES"));
  SavedBytes(smoke);
  const std::vector<uint8_t> filed = SavedBytes(*document);
  EXPECT_TRUE(contains(filed, "STAR-IMAGE-BYTES"));
  EXPECT_TRUE(contains(filed, "EFFECT-BYTES"));
}

TEST_F(GeneratorArchiveTest, HostileCountsEndTheStream) {
  ArchiveWriter w;
  w.Block(L"DS_Smoke", 1).UInt(50);
  w.Block(L"DS_ParticleOriginGenerator", 2).UInt(0).UInt(0).UInt(0).UInt(0).UInt(0).UInt(50);
  w.Block(L"DS_StaticGenerator", 1).Float(0).Float(0).Float(0);
  // A version-3 textured block with an empty link and zero settings leads into a particle block of
  // version 3.
  w.Block(L"DS_TexParticleGenerator", 3).Int(0).WString(L"").Int64(0).Int(0).UInt(0).Int(0).UInt(0).Int(0);
  w.Int(0).Int(0).Int(0);
  // A stored-particle count of 0x7FFFFFFF with one position behind it ends the stream and leaves
  // no particles.
  w.Block(L"DS_ParticleGenerator", 3).Int(0x7FFFFFFF).Float(1).Float(2).Float(3);
  TestArchive in(w.bytes(), SourceMode::Memory);
  const std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(in.archive());
  auto* smoke = dynamic_cast<DS_Smoke*>(item.get());
  ASSERT_TRUE(smoke);
  EXPECT_TRUE(smoke->mainParticles.empty());
  EXPECT_TRUE(in.archive()->Ended());
}

TEST_F(GeneratorArchiveTest, StoredParticlesPastTheCapAreReadAndDropped) {
  GeneratorValues v;
  v.stored.clear();
  // Three particles more than kMaxGeneratorParticles. The first kMaxGeneratorParticles are kept
  // and the rest are read and dropped, so the trail settings and scene-object block still line up.
  for (uint32_t i = 0; i < kMaxGeneratorParticles + 3; ++i)
    v.stored.emplace_back(static_cast<float>(i), 1, 2);
  ArchiveWriter w;
  w.Block(L"DS_Smoke", 1).UInt(50);
  WriteOriginBlock(w, 2, v);
  const auto smoke = ReadWhole<DS_Smoke>(w.bytes());
  ASSERT_TRUE(smoke);
  ASSERT_EQ(smoke->mainParticles.size(), kMaxGeneratorParticles);
  EXPECT_EQ(smoke->mainParticles.back().position, v.stored[kMaxGeneratorParticles - 1]);
  EXPECT_EQ(smoke->trailRate.Value(), v.trailRate) << "the fields after the particles are read";
  EXPECT_EQ(smoke->name, L"sprites");
}

}  // namespace
