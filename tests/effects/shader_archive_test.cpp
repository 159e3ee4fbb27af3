/*
 * Checks that shader effects read their archive blocks into the right fields and, for the newest
 * versions, save them back byte for byte. Each test writes a block with a fx_fixtures writer,
 * reads it by class name with ReadFx, checks the fields and the shared tail with ExpectFxTail, and
 * compares SavedBytes with what was written. Other tests check the defaults of new effects, that
 * the playing copy made by CreateRenderObject turns stored angles into directions, and that blocks
 * cut short end the stream quietly. The fixture registers every class before each test, so reading
 * by class name can find them.
 */
#include <gtest/gtest.h>

#include "app/all_classes.h"
#include "effects/base/brush_obj.h"
#include "effects/shaders/background_copy.h"
#include "effects/shaders/blur_fx.h"
#include "effects/shaders/light_fx.h"
#include "effects/shaders/pattern_brush.h"
#include "effects/shaders/water_fx.h"
#include "effects/shaders/waves_fx.h"
#include "shader_fixtures.h"
#include "support/writing_stream.h"

namespace {

using namespace fx_fixtures;

class ShaderArchiveTest : public ::testing::Test {
 protected:
  // Every test reads blocks by class name, which needs the classes registered first.
  void SetUp() override { RegisterAllClasses(); }
};

TEST_F(ShaderArchiveTest, BothPatternTagsReadTheSameFields) {
  // Both tags must give the same fields; the second makes a DS_PatternBrushC, and saving writes
  // back the tag the brush was read with.
  for (bool secondTag : {false, true}) {
    SCOPED_TRACE(secondTag);
    ArchiveWriter w;
    WritePatternBlock(w, secondTag);
    const auto brush = ReadFx<DS_PatternBrush>(w.bytes());
    ASSERT_TRUE(brush);
    EXPECT_EQ(dynamic_cast<DS_PatternBrushC*>(brush.get()) != nullptr, secondTag);
    EXPECT_EQ(brush->patternLink.Value(), (FileLinkKey{L"tiles.dds", 44}));
    EXPECT_EQ(brush->flipY.Value(), 1);
    EXPECT_EQ(brush->flipX.Value(), 2);
    EXPECT_EQ(brush->angle.Value(), 30u);
    EXPECT_FLOAT_EQ(brush->patternScale.ScaledValue(), 2.0f);
    EXPECT_FLOAT_EQ(brush->offsetX.ScaledValue(), -0.25f);
    EXPECT_FLOAT_EQ(brush->offsetY.ScaledValue(), 0.4f);
    // 70 stored × 0.02 = 1.4.
    EXPECT_FLOAT_EQ(brush->speed.ScaledValue(), 70 * 0.02f) << "the brush's speed factor stays";
    ExpectFxTail(*brush);
    EXPECT_EQ(SavedBytes(*brush), w.bytes());
  }
}

TEST_F(ShaderArchiveTest, ANewPatternBrushPlaysByItsTimeline) {
  const DS_PatternBrush brush;
  EXPECT_EQ(brush.effectLink.Value(), (FileLinkKey{L"assetpak.dll", 78}));
  EXPECT_FLOAT_EQ(brush.speed.ScaledValue(), 1.0f);
  EXPECT_EQ(brush.timing.applyMode.Value(), 1);
  // Bit 0 of the timing flags is set on a new pattern brush.
  EXPECT_EQ(brush.timing.flags & 1, 1u);
  EXPECT_EQ(brush.category, 6u);
  EXPECT_EQ(DS_BackgroundCopy().effectLink.Value(), (FileLinkKey{L"assetpak.dll", 75}));
}

TEST_F(ShaderArchiveTest, TheCopyReadsBothVersions) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    WriteCopyBlock(w, version);
    const auto copy = ReadFx<DS_BackgroundCopy>(w.bytes());
    ASSERT_TRUE(copy);
    const MediaRectangle& a = copy->area;
    EXPECT_EQ(a.left.Value(), 1);
    EXPECT_EQ(a.right.Value(), 2);
    EXPECT_EQ(a.top.Value(), 3);
    EXPECT_EQ(a.bottom.Value(), 4);
    EXPECT_EQ(a.centreX.Value(), 16);
    EXPECT_EQ(a.centreY.Value(), -8);
    EXPECT_EQ(copy->wrapY.Value(), 0);
    EXPECT_EQ(copy->wrapX.Value(), 1);
    // A version-1 read leaves the source id as the zero GUID; version 2 reads kSourceGuid.
    EXPECT_TRUE(IsEqualGUID(copy->sourceId.Value(), version >= 2 ? kSourceGuid : GUID{}));
    ExpectFxTail(*copy);
    // Only the version-2 block is expected to save back byte for byte.
    if (version == 2) {
      EXPECT_EQ(SavedBytes(*copy), w.bytes());
    }
  }
}

TEST_F(ShaderArchiveTest, CutBlocksEndTheStreamQuietly) {
  ArchiveWriter pattern, patternC, copy;
  WritePatternBlock(pattern);
  WritePatternBlock(patternC, true);
  WriteCopyBlock(copy, 2);
  // ExpectCutsEndQuietly receives each block's bytes and the read to run on them.
  for (const ArchiveWriter* w : {&pattern, &patternC, &copy})
    ExpectCutsEndQuietly(w->bytes(), [](DS_IOF_Archive& a) { IOF_Virtual_Reader::ReadByClassName(a); });
}

}  // namespace

namespace {

using namespace fx_fixtures;

// The copy made for playing, the way a slide makes it.
template <class T>
std::unique_ptr<DS_ABObj> Playing(T& fx) {
  // The returned pointer owns the playing copy; callers cast it to DS_BrushObj to reach its
  // effect.
  return std::unique_ptr<DS_ABObj>(fx.CreateRenderObject());
}

TEST_F(ShaderArchiveTest, WavesAndLightReadTheirFields) {
  ArchiveWriter waves, light;
  WriteWavesBlock(waves);
  WriteLightFxBlock(light);
  const auto w = ReadFx<DS_WavesFX>(waves.bytes());
  ASSERT_TRUE(w);
  // 60 × 0.00025 = 0.015, and the wavelength adds 0.001 to 80 × 0.0005, giving 0.041.
  EXPECT_FLOAT_EQ(w->amplitude.ScaledValue(), 60 * 0.00025f);
  EXPECT_FLOAT_EQ(w->wavelength.ScaledValue(), 80 * 0.0005f + 0.001f);
  EXPECT_EQ(w->angle.Value(), 90u);
  EXPECT_EQ(w->reverse.Value(), 1);
  ExpectFxTail(*w);
  EXPECT_EQ(SavedBytes(*w), waves.bytes());
  const auto l = ReadFx<DS_LightFX>(light.bytes());
  ASSERT_TRUE(l);
  EXPECT_FLOAT_EQ(l->intensity.ScaledValue(), 0.7f);
  EXPECT_EQ(l->flicker.Value(), 2);
  ExpectFxTail(*l);
  EXPECT_EQ(SavedBytes(*l), light.bytes());
}

TEST_F(ShaderArchiveTest, TheBlendLightConvertsOldBlocks) {
  struct Case {
    int version;
    FileLinkKey link;
    int blend;
    int maskSelect;
  };
  // A version-1 block reads with the assetpak.dll link and blend 4, versions 2 and 3 with the
  // effect.fxo link and blend 3; only version 3 brings maskSelect 1.
  for (const Case& c : {Case{1, {L"assetpak.dll", 190}, 4, 0}, Case{2, {L"effect.fxo", 31}, 3, 0},
                        Case{3, {L"effect.fxo", 31}, 3, 1}}) {
    SCOPED_TRACE(c.version);
    ArchiveWriter w;
    WriteBlendLightBlock(w, c.version);
    const auto light = ReadFx<DS_LightFX_II>(w.bytes());
    ASSERT_TRUE(light);
    EXPECT_FLOAT_EQ(light->opacity.ScaledValue(), 0.3f);
    EXPECT_EQ(light->waveMode.Value(), 2);
    EXPECT_EQ(light->blendMode.Value(), c.blend);
    EXPECT_EQ(light->colour.Value(), 0x00405060ul);
    EXPECT_EQ(light->maskSelect.Value(), c.maskSelect);
    EXPECT_EQ(light->effectLink.Value(), c.link);
    EXPECT_EQ(light->phase.Value(), 25u);
    // Only version 3 saves back unchanged.
    if (c.version == 3) {
      EXPECT_EQ(SavedBytes(*light), w.bytes());
    }
  }
  // Blends other than 3 stay.
  ArchiveWriter w;
  WriteBlendLightBlock(w, 1, 1);
  EXPECT_EQ(ReadFx<DS_LightFX_II>(w.bytes())->blendMode.Value(), 1);
}

TEST_F(ShaderArchiveTest, TheLightWaveReadsItsBandThenTheBlendLight) {
  // The wave's blend-light block is version 1 or 3, and the wave takes that version's conversion:
  // blend 4 and id 190 from 1, blend 3 and id 31 from 3.
  for (int parent : {1, 3}) {
    SCOPED_TRACE(parent);
    ArchiveWriter w;
    WriteLightWaveBlock(w, parent);
    const auto wave = ReadFx<DS_LightWaveFX>(w.bytes());
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->start.Value(), D3DXVECTOR3(10, 20, 1));
    EXPECT_EQ(wave->end.Value(), D3DXVECTOR3(50, 80, 2));
    EXPECT_EQ(wave->waveLength.Value(), 16u);
    EXPECT_EQ(wave->blendMode.Value(), parent == 1 ? 4 : 3);
    EXPECT_EQ(wave->effectLink.Value().id, parent == 1 ? 190 : 31);
    // 70 × 0.02 = 1.4, the same speed factor as the pattern brush.
    EXPECT_FLOAT_EQ(wave->speed.ScaledValue(), 70 * 0.02f);
    if (parent == 3) {
      EXPECT_EQ(SavedBytes(*wave), w.bytes());
    }
  }
}

TEST_F(ShaderArchiveTest, BlurAndWaterReadTheirFields) {
  ArchiveWriter blur, water;
  WriteBlurBlock(blur);
  WriteWaterBlock(water);
  const auto b = ReadFx<DS_BlureFX>(blur.bytes());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->radius.Value(), 12u);
  EXPECT_EQ(b->waveMode.Value(), 2);
  // The blur scales speed by 0.04: 70 × 0.04 = 2.8.
  EXPECT_FLOAT_EQ(b->speed.ScaledValue(), 70 * 0.04f);
  ExpectFxTail(*b);
  EXPECT_EQ(SavedBytes(*b), blur.bytes());
  const auto fx = ReadFx<DS_WaterFX>(water.bytes());
  ASSERT_TRUE(fx);
  EXPECT_FLOAT_EQ(fx->depth.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(fx->bumpScale.ScaledValue(), 0.04f);
  EXPECT_FLOAT_EQ(fx->waveStrength.ScaledValue(), 0.02f);
  EXPECT_FLOAT_EQ(fx->waveLength.ScaledValue(), 0.016f);
  EXPECT_EQ(fx->angle.Value(), 90u);
  EXPECT_FLOAT_EQ(fx->shadows.ScaledValue(), 0.5f);
  EXPECT_FLOAT_EQ(fx->lightHeight.ScaledValue(), 10.0f);
  EXPECT_EQ(fx->colour.Value(), 0x00102030ul);
  EXPECT_EQ(fx->bumpLink.Value(), (FileLinkKey{L"bump.dds", 88}));
  ExpectFxTail(*fx);
  EXPECT_EQ(SavedBytes(*fx), water.bytes());
}

TEST_F(ShaderArchiveTest, NewWaveAndLightEffectsTakeTheirDefaults) {
  const DS_WavesFX waves;
  const DS_LightFX light;
  const DS_WaterFX water;
  EXPECT_EQ(waves.effectLink.Value(), (FileLinkKey{L"assetpak.dll", 77}));
  EXPECT_FLOAT_EQ(waves.speed.ScaledValue(), 25);
  EXPECT_EQ(light.effectLink.Value(), (FileLinkKey{L"assetpak.dll", 76}));
  EXPECT_FLOAT_EQ(light.speed.ScaledValue(), 40);
  // The casts let one list hold both types.
  for (const DS_FX_Constructor* fx :
       {static_cast<const DS_FX_Constructor*>(&waves), static_cast<const DS_FX_Constructor*>(&light)}) {
    EXPECT_EQ(fx->category, 1u);
    EXPECT_EQ(fx->timing.flags & 1, 1u);
  }
  EXPECT_EQ(water.effectLink.Value(), (FileLinkKey{L"assetpak.dll", 90}));
  EXPECT_FLOAT_EQ(water.speed.ScaledValue(), 1.0f);
  EXPECT_FLOAT_EQ(water.scale.ScaledValue(), 0.6f);
  EXPECT_EQ(water.colour.Value(), 0x00FFFFFFul);
  EXPECT_EQ(water.bumpLink.Value(), (FileLinkKey{L"assetpak.dll", 89}));
  EXPECT_EQ(DS_LightFX_II().colour.Value(), 0ul);
  EXPECT_FLOAT_EQ(DS_LightWaveFX().speed.ScaledValue(), 0.02f);
}

TEST_F(ShaderArchiveTest, StoredAnglesBecomeDirectionsInThePlayingCopy) {
  struct Case {
    uint32_t angle;
    int reverse;
    D3DXVECTOR2 direction, normal, water;
  };
  // Waves turn the other way round from the water.
  for (const Case& c : {Case{0, 0, {1, 0}, {0, 1}, {1, 0}}, Case{90, 0, {0, -1}, {1, 0}, {0, 1}},
                        Case{90, 1, {0, -1}, {0, 1}, {0, 1}}, Case{360, 1, {1, 0}, {-1, 0}, {1, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.angle << " reverse " << c.reverse);
    ArchiveWriter waves, water;
    WriteWavesBlock(waves, c.angle, c.reverse);
    WriteWaterBlock(water, c.angle);
    const auto w = ReadFx<DS_WavesFX>(waves.bytes());
    const auto f = ReadFx<DS_WaterFX>(water.bytes());
    ASSERT_TRUE(w && f);
    const auto playingWaves = Playing(*w);
    const auto playingWater = Playing(*f);
    // The casts reach the effect held inside each playing brush.
    const auto& pw = static_cast<const DS_WavesFX&>(static_cast<DS_BrushObj&>(*playingWaves).Effect());
    const auto& pf = static_cast<const DS_WaterFX&>(static_cast<DS_BrushObj&>(*playingWater).Effect());
    EXPECT_NEAR(pw.direction.x, c.direction.x, 1e-6f);
    EXPECT_NEAR(pw.direction.y, c.direction.y, 1e-6f);
    EXPECT_NEAR(pw.normal.x, c.normal.x, 1e-6f);
    EXPECT_NEAR(pw.normal.y, c.normal.y, 1e-6f);
    EXPECT_NEAR(pf.direction.x, c.water.x, 1e-6f);
    EXPECT_NEAR(pf.direction.y, c.water.y, 1e-6f);
  }
  // A change of angle turns the directions at once.
  DS_WavesFX waves;
  waves.angle.Set(90);
  // The direction is set by Set itself, with no render object made.
  EXPECT_NEAR(waves.direction.y, -1, 1e-6f);
  waves.reverse.Set(1);
  // With reverse the normal is minus the direction (0, -1), so (0, 1).
  EXPECT_NEAR(waves.normal.y, 1, 1e-6f);
  DS_WaterFX water;
  water.angle.Set(180);
  EXPECT_NEAR(water.direction.x, -1, 1e-6f);
}

TEST_F(ShaderArchiveTest, CutWaveLightBlurAndWaterBlocksEndQuietly) {
  // Six blocks, the blend light among them at version 3.
  std::vector<ArchiveWriter> blocks(6);
  WriteWavesBlock(blocks[0]);
  WriteLightFxBlock(blocks[1]);
  WriteBlendLightBlock(blocks[2], 3);
  WriteLightWaveBlock(blocks[3]);
  WriteBlurBlock(blocks[4]);
  WriteWaterBlock(blocks[5]);
  for (const ArchiveWriter& w : blocks)
    ExpectCutsEndQuietly(w.bytes(), [](DS_IOF_Archive& a) { IOF_Virtual_Reader::ReadByClassName(a); });
}

}  // namespace
