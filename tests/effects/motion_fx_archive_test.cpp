/*
 * Checks the archive reading of the direction-based and centre-based motion effects. Old versions
 * are converted to current fields and defaults, the newest version saves back byte for byte, and
 * truncated blocks end reading quietly. Blocks are built with ArchiveWriter, finished with
 * WriteDirectionBlock or WriteCentreBlock, and read through ReadFx. The last test shows that a
 * stored angle reaches direction only in the render object's copy, while Set on the angle turns
 * direction at once.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <map>

#include "app/all_classes.h"
#include "effects/base/brush_obj.h"
#include "effects/shaders/centre_fx.h"
#include "effects/shaders/direction_fx.h"
#include "shader_fixtures.h"
#include "support/writing_stream.h"

namespace {

using namespace fx_fixtures;

class MotionFxArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(); }
};

// Checks the values the shared centre block is expected to carry, plus the common effect tail.
void ExpectCentre(const DS_CentralBased& fx) {
  EXPECT_EQ(fx.centre.Value(), D3DXVECTOR3(12, 34, 5));
  ExpectFxTail(fx);
}

TEST_F(MotionFxArchiveTest, MoveConvertsOldBlocks) {
  struct Case {
    int version;
    float back;  // backward speed
    int mode;
  };
  // Version 1 has no backward speed and is expected to reuse the amount, 150 × 0.0002. Versions 2
  // and 3 store 70. Versions before 3 read as mode 4 whatever was stored.
  for (const Case& c : {Case{1, 150 * 0.0002f, 4}, Case{2, 70 * 0.0002f, 4}, Case{3, 70 * 0.0002f, 1}}) {
    SCOPED_TRACE(c.version);
    ArchiveWriter w;
    w.Block(L"DS_MoveFX", c.version).Int(1);
    if (c.version >= 2) w.UInt(70);
    WriteDirectionBlock(w);
    const auto move = ReadFx<DS_MoveFX>(w.bytes());
    ASSERT_TRUE(move);
    EXPECT_EQ(move->mode.Value(), c.mode);
    EXPECT_FLOAT_EQ(move->backSpeed.ScaledValue(), c.back);
    // The 150 amount and 90 degree angle come from the shared direction block.
    EXPECT_FLOAT_EQ(move->amount.ScaledValue(), 150 * 0.0002f);
    EXPECT_EQ(move->angle.Value(), 90u);
    ExpectFxTail(*move);
    if (c.version == 3) {
      EXPECT_EQ(SavedBytes(*move), w.bytes());
    }
  }
}

// Each effect scales the direction block's amount of 150 differently: 0.004 for the waterfall,
// 0.008 for the cloud and 0.002 for the ember. Fields named unused are still read and kept, which
// the byte-for-byte save comparison relies on.
TEST_F(MotionFxArchiveTest, DirectionEffectsReadTheirFields) {
  ArchiveWriter waterfall, cloud, ember;
  waterfall.Block(L"DS_WaterfallFX", 1).UInt(20).UInt(4).UInt(30).UInt(7).UInt(100);
  waterfall.WString(L"noise.dds").Int64(61).Int(0x00112233).Int(1);
  WriteDirectionBlock(waterfall);
  cloud.Block(L"DS_CloudFX", 1).Int(0x00010203).Int(0x00040506);
  cloud.WString(L"cloud.dds").Int64(62).WString(L"spare.dds").Int64(63);
  cloud.UInt(10).UInt(20).UInt(30).UInt(40).UInt(50).Int(1).UInt(60).UInt(70);
  WriteDirectionBlock(cloud);
  ember.Block(L"DS_EmberwingLinear", 1);
  WriteDirectionBlock(ember);

  const auto fall = ReadFx<DS_WaterfallFX>(waterfall.bytes());
  ASSERT_TRUE(fall);
  EXPECT_FLOAT_EQ(fall->layerAlpha.ScaledValue(), 0.8f);
  EXPECT_EQ(fall->layerCount.Value(), 4u);
  EXPECT_FLOAT_EQ(fall->noiseAmplitude.ScaledValue(), 0.003f);
  EXPECT_EQ(fall->unused.Value(), 7u);
  EXPECT_FLOAT_EQ(fall->threshold.ScaledValue(), 0.9f);
  EXPECT_EQ(fall->noiseImage.Value(), (FileLinkKey{L"noise.dds", 61}));
  EXPECT_EQ(fall->baseColor.Value(), 0x00112233ul);
  EXPECT_EQ(fall->passMode.Value(), 1);
  EXPECT_FLOAT_EQ(fall->amount.ScaledValue(), 150 * 0.004f);
  ExpectFxTail(*fall);
  EXPECT_EQ(SavedBytes(*fall), waterfall.bytes());

  const auto c = ReadFx<DS_CloudFX>(cloud.bytes());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->colour1.Value(), 0x00010203ul);
  EXPECT_EQ(c->colour2.Value(), 0x00040506ul);
  EXPECT_EQ(c->cloudImage.Value(), (FileLinkKey{L"cloud.dds", 62}));
  EXPECT_EQ(c->unusedImage.Value(), (FileLinkKey{L"spare.dds", 63}));
  EXPECT_FLOAT_EQ(c->threshold.ScaledValue(), 1.2f);
  EXPECT_FLOAT_EQ(c->density.ScaledValue(), 0.4f);
  EXPECT_FLOAT_EQ(c->projection.stretchX.ScaledValue(), 1.6f);
  EXPECT_FLOAT_EQ(c->projection.stretchY.ScaledValue(), 10.0f);
  EXPECT_FLOAT_EQ(c->projection.shift.ScaledValue(), 0.5f);
  EXPECT_EQ(c->projection.flip.Value(), 1);
  EXPECT_EQ(c->projection.unused1.Value(), 60u);
  EXPECT_EQ(c->projection.unused2.Value(), 70u);
  EXPECT_FLOAT_EQ(c->scale.ScaledValue(), 150 * 0.008f);
  EXPECT_FLOAT_EQ(c->speed.ScaledValue(), 70 * 0.001f);
  ExpectFxTail(*c);
  EXPECT_EQ(SavedBytes(*c), cloud.bytes());

  const auto e = ReadFx<DS_EmberwingLinear>(ember.bytes());
  ASSERT_TRUE(e);
  EXPECT_FLOAT_EQ(e->amount.ScaledValue(), 150 * 0.002f);
  ExpectFxTail(*e);
  EXPECT_EQ(SavedBytes(*e), ember.bytes());
}

TEST_F(MotionFxArchiveTest, TheWaterfallsLayerCountIsCapped) {
  ArchiveWriter w;
  // A stored layer count of 0xFFFFFFFF must read as kMaxLayers, so an out-of-range count is
  // bounded when read.
  w.Block(L"DS_WaterfallFX", 1).UInt(20).UInt(0xFFFFFFFF).UInt(30).UInt(7).UInt(100);
  w.WString(L"noise.dds").Int64(61).Int(0).Int(0);
  WriteDirectionBlock(w);
  const auto fall = ReadFx<DS_WaterfallFX>(w.bytes());
  ASSERT_TRUE(fall);
  EXPECT_EQ(fall->layerCount.Value(), DS_WaterfallFX::kMaxLayers);
}

TEST_F(MotionFxArchiveTest, CentreEffectsConvertOldBlocks) {
  struct Case {
    const wchar_t* tag;
    int version;
    std::function<void(ArchiveWriter&, int)> fields;
    std::function<void(const DS_FX_Constructor&, int)> check;
  };
  // Each case gives the first version, a writer for the effect's own fields in a given version,
  // and a check. Expand version 1 reads as mode 3 and bend version 1 as mode 5. Radial wave
  // version 1 stores nothing and must get amplitude and spacing 50 and size 75, and radial ember
  // version 1 has no axis, which reads as 0.
  const std::vector<Case> cases = {
      {L"DS_ExpandFX", 1, [](ArchiveWriter& w, int) { w.UInt(60).UInt(40).Int(1); },
       [](const DS_FX_Constructor& fx, int version) {
         const auto& e = static_cast<const DS_ExpandFX&>(fx);
         EXPECT_FLOAT_EQ(e.outSpeed.ScaledValue(), 0.3f);
         EXPECT_FLOAT_EQ(e.inSpeed.ScaledValue(), 0.2f);
         EXPECT_EQ(e.mode.Value(), version == 1 ? 3 : 1);
       }},
      {L"DS_BendFX", 1, [](ArchiveWriter& w, int) { w.UInt(10).UInt(20).UInt(30).Int(2); },
       [](const DS_FX_Constructor& fx, int version) {
         const auto& b = static_cast<const DS_BendFX&>(fx);
         EXPECT_FLOAT_EQ(b.speedA.ScaledValue(), 0.02f);
         EXPECT_FLOAT_EQ(b.speedB.ScaledValue(), 0.04f);
         EXPECT_FLOAT_EQ(b.bend.ScaledValue(), 0.6f);
         EXPECT_EQ(b.mode.Value(), version == 1 ? 5 : 2);
       }},
      {L"DS_EmberwingRadial", 1,
       [](ArchiveWriter& w, int version) {
         w.UInt(80);
         if (version >= 2) w.Int(1);
       },
       [](const DS_FX_Constructor& fx, int version) {
         const auto& e = static_cast<const DS_EmberwingRadial&>(fx);
         EXPECT_FLOAT_EQ(e.amplitude.ScaledValue(), 0.4f);
         EXPECT_EQ(e.axis.Value(), version == 1 ? 0 : 1);
       }},
      {L"DS_RadialWaveFX", 1,
       [](ArchiveWriter& w, int version) {
         if (version >= 2) w.UInt(60).UInt(70).UInt(80).Int(1);
       },
       [](const DS_FX_Constructor& fx, int version) {
         const auto& r = static_cast<const DS_RadialWaveFX&>(fx);
         EXPECT_EQ(r.amplitude.Value(), version >= 2 ? 60u : 50u);
         EXPECT_EQ(r.spacing.Value(), version >= 2 ? 70u : 50u);
         EXPECT_FLOAT_EQ(r.size.ScaledValue(), version >= 2 ? 105.0f : 75.0f);
         EXPECT_EQ(r.inward.Value(), version >= 2 ? 1 : 0);
       }},
      {L"DS_RotationFX", 1, [](ArchiveWriter& w, int) { w.UInt(500).UInt(30).Int(1); },
       [](const DS_FX_Constructor& fx, int) {
         const auto& r = static_cast<const DS_RotationFX&>(fx);
         EXPECT_FLOAT_EQ(r.ratio.ScaledValue(), 0.5f);
         EXPECT_EQ(r.tilt.Value(), 30u);
         EXPECT_EQ(r.reverse.Value(), 1);
       }},
      {L"DS_EmberwingVortical", 1, [](ArchiveWriter& w, int) { w.UInt(500).UInt(30).Int(2).UInt(40); },
       [](const DS_FX_Constructor& fx, int) {
         const auto& e = static_cast<const DS_EmberwingVortical&>(fx);
         EXPECT_FLOAT_EQ(e.ellipse.ScaledValue(), 0.5f);
         EXPECT_EQ(e.tilt.Value(), 30u);
         EXPECT_EQ(e.reverse.Value(), 2);
         EXPECT_FLOAT_EQ(e.amplitude.ScaledValue(), 0.2f);
       }},
  };
  // The newest version of each class, the only one whose saved bytes must equal the input.
  const std::map<std::wstring, int> written = {{L"DS_ExpandFX", 2},        {L"DS_BendFX", 2},
                                               {L"DS_EmberwingRadial", 2}, {L"DS_RadialWaveFX", 3},
                                               {L"DS_RotationFX", 1},      {L"DS_EmberwingVortical", 1}};
  for (const Case& c : cases) {
    for (int version = c.version; version <= written.at(c.tag); ++version) {
      // The tags are plain ASCII, so copying each wchar_t into a char is enough for the trace
      // text.
      SCOPED_TRACE(testing::Message() << std::string(c.tag, c.tag + wcslen(c.tag)) << " " << version);
      ArchiveWriter w;
      w.Block(c.tag, version);
      c.fields(w, version);
      WriteCentreBlock(w);
      // Reading through the base type lets one loop serve all six classes; the block's class name
      // picks the object that is made.
      const auto fx = ReadFx<DS_CentralBased>(w.bytes());
      ASSERT_TRUE(fx);
      c.check(*fx, version);
      ExpectCentre(*fx);
      if (version == written.at(c.tag)) {
        EXPECT_EQ(SavedBytes(*fx), w.bytes());
      }
      ExpectCutsEndQuietly(w.bytes(), [](DS_IOF_Archive& a) { IOF_Virtual_Reader::ReadByClassName(a); });
    }
  }
}

// Direction blocks get the same cut reads as the centre blocks, for the newest move version and
// for the ember.
TEST_F(MotionFxArchiveTest, CutDirectionBlocksEndQuietly) {
  ArchiveWriter move, ember;
  move.Block(L"DS_MoveFX", 3).Int(1).UInt(70);
  WriteDirectionBlock(move);
  ember.Block(L"DS_EmberwingLinear", 1);
  WriteDirectionBlock(ember);
  for (const ArchiveWriter* w : {&move, &ember})
    ExpectCutsEndQuietly(w->bytes(), [](DS_IOF_Archive& a) { IOF_Virtual_Reader::ReadByClassName(a); });
}

TEST_F(MotionFxArchiveTest, StoredAnglesBecomeDirectionsInThePlayingCopy) {
  struct Case {
    uint32_t angle;
    float x, y;
  };
  // Expected directions follow (cos a, −sin a): 0 and 360 give (1, 0), 90 gives (0, −1) and 180
  // gives (−1, 0).
  for (const Case& c : {Case{0, 1, 0}, Case{90, 0, -1}, Case{360, 1, 0}, Case{180, -1, 0}}) {
    SCOPED_TRACE(c.angle);
    ArchiveWriter w;
    w.Block(L"DS_EmberwingLinear", 1);
    WriteDirectionBlock(w, 150, c.angle);
    auto fx = ReadFx<DS_EmberwingLinear>(w.bytes());
    ASSERT_TRUE(fx);
    // Reading sets the angle without recomputing direction, which stays at (1, 0).
    EXPECT_NEAR(fx->direction.x, 1, 1e-6f) << "read without notice";
    EXPECT_NEAR(fx->direction.y, 0, 1e-6f);
    const std::unique_ptr<DS_ABObj> playing(fx->CreateRenderObject());
    // The render object is a brush whose Effect is its own copy of the effect, seen here as
    // direction-based.
    const auto& copy = static_cast<const DS_DirectionBased&>(static_cast<DS_BrushObj&>(*playing).Effect());
    EXPECT_NEAR(copy.direction.x, c.x, 1e-6f);
    EXPECT_NEAR(copy.direction.y, c.y, 1e-6f);
    // Adding 90 degrees turns (cos a, −sin a) into (−sin a, −cos a), that is (y, −x) of the
    // previous direction.
    fx->angle.Set(c.angle + 90);  // a change turns it at once
    EXPECT_NEAR(fx->direction.x, c.y, 1e-6f);
    EXPECT_NEAR(fx->direction.y, -c.x, 1e-6f);
  }
}

}  // namespace
